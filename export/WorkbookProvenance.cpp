#include "export/WorkbookProvenance.h"

#include "trail/DesktopIdentity.h"

namespace pellmor::exporting {

std::string isoTimeWithOffset(const QDateTime& time)
{
    // Qt writes no offset for local time and "Z" for UTC, so the offset is
    // written here, always as a sign with hours and minutes.
    return time.toString("yyyy-MM-ddTHH:mm:ss").toStdString() + data::utcOffsetText(time.offsetFromUtc());
}

void stampFromSystem(WorkbookProvenance& provenance, const QDateTime& now)
{
    provenance.time = isoTimeWithOffset(now);
    provenance.user = data::operatingSystemUser();
    provenance.host = data::hostName();
}

} // namespace pellmor::exporting
