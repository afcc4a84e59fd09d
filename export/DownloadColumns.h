// The ten values of a download record: the field each is read from in the
// download query, the header the file gives it, and where the query takes it
// from. The query, the header line, the working store and the hidden grid of
// the download dialog are all made from this one list.
#pragma once

#include <array>
#include <string_view>

namespace pellmor::exporting {

struct DownloadColumn {
    enum class Source {
        Scope,        // the scratch table (TMP1 or TMP2)
        Table,        // the selected data table
        TypeText,     // te614, the text of the meter-reading type
        CategoryText, // te436, the text of the actual meter-reading category
    };
    std::string_view field;
    std::string_view header;
    Source source;
};

inline constexpr std::array<DownloadColumn, 10> kDownloadColumns{{
    {"ANLAGE", "ANLAGE", DownloadColumn::Source::Scope},
    {"ABLBELNR", "ABLBELNR", DownloadColumn::Source::Table},
    {"ADAT", "ADAT", DownloadColumn::Source::Table},
    {"V_ZWSTAND", "V_ZWSTAND", DownloadColumn::Source::Table},
    {"MASSREAD", "MASSREAD", DownloadColumn::Source::Table},
    {"ABLESART", "ABLESART", DownloadColumn::Source::Table},
    {"ABLESTYP", "ABLESTYP", DownloadColumn::Source::Table},
    {"ISTABLART", "ISTABLART", DownloadColumn::Source::Table},
    {"TEXT40", "TEXT40_ABLESTYP", DownloadColumn::Source::TypeText},
    {"TEXT40a", "TEXT40_ISTABLART", DownloadColumn::Source::CategoryText},
}};

} // namespace pellmor::exporting
