// libFuzzer entry for the Jet SQL reader: any bytes are either refused with
// SqlSyntaxError or read into a tree whose printed form reads back to the
// same text. Anything else (a crash, a hang, another exception, an unstable
// print) is a finding. The target fuzz_sql_parser, built when the compiler
// is Clang, links the reader alone (pellmor_jetsql).
#include "jetsql/SqlParser.h"
#include "jetsql/SqlPrinter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace pellmor::jetsql;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string printed;
    try {
        printed = printSql(parseSql(text));
    } catch (const SqlSyntaxError&) {
        return 0;
    }
    // What the printer wrote must read back, and print the same again.
    try {
        if (printSql(parseSql(printed)) != printed)
            std::abort();
    } catch (const SqlSyntaxError&) {
        std::abort();
    }
    return 0;
}
