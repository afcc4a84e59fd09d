// Byte-exact line output for the commands of pellmor-konf.
#include "Output.h"

namespace pellmor::konf {

void writeLine(std::FILE* stream, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
}

} // namespace pellmor::konf
