// Byte-exact line output for the commands of pellmor-konf.
#include "Output.h"

namespace pellmor::konf {

void writeLine(std::FILE* stream, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
}

void refusePassword(const std::string& why)
{
    writeLine(stderr, "pellmor-konf: this password cannot be stored: " + why + ".");
}

} // namespace pellmor::konf
