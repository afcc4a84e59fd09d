/*
 * Turns the demo generator's arguments into Options and supplies its usage text. parseOptions
 * makes one pass over the arguments, reading option values and collecting every plain argument as
 * a FILE. After the pass it checks the combination: --setup needs a directory and takes neither
 * --force nor a FILE, and otherwise exactly one FILE is required. Usage errors are returned in
 * ParsedOptions::error rather than thrown.
 */
#include "Options.h"

#include <charconv>

namespace pellmor::demo {
namespace {

// Whole decimal numbers only: "12x", "-3" and "" are refused rather than read as far as they go.
template <typename Number>
bool readNumber(const std::string& text, Number& value)
{
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The leading '-' test refuses "-3" even for a signed type, and ptr == end refuses "12x". An
    // out-of-range value makes ec non-zero, so it is refused as well.
    return !text.empty() && text.front() != '-' && ec == std::errc() && ptr == end;
}

} // namespace

std::string usageText()
{
    return "usage: pellmor-demo-db [--readings N] [--seed S] [--scratch] [--force] FILE\n"
           "       pellmor-demo-db --setup DIR [--readings N] [--seed S] [--scratch]\n"
           "\n"
           "Writes a demo database of meter readings: te614, te436, eableablg1 with N\n"
           "readings (default 200000), eableablg2 with a quarter of that, the view\n"
           "eabl_turnus and the table EABL_EABLG_EANL. The same arguments give the same rows.\n"
           "\n"
           "  --readings N  readings of eableablg1, 1 to 100000000\n"
           "  --seed S      seed of the made-up data (default 1)\n"
           "  --scratch     also TMP1 (installations with a periodic reading) and TMP2\n"
           "                (every 7th of them), for trying the download\n"
           "  --force       replace an existing FILE\n"
           "  --setup DIR   create in DIR whatever is missing of pellmor-demo.db, konf.ini,\n"
           "                konf1.txt and konf2.txt; existing files are kept\n";
}

ParsedOptions parseOptions(const std::vector<std::string>& args)
{
    ParsedOptions parsed;
    Options& o = parsed.options;
    // Returns a copy of parsed with the error set; the options read so far are kept, but they are
    // meaningless.
    const auto fail = [&parsed](std::string why) {
        parsed.error = std::move(why);
        return parsed;
    };
    bool setup = false;
    std::vector<std::string> files;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool takesValue = arg == "--readings" || arg == "--seed" || arg == "--setup";
        // Checked before args[++i] so that reading a value never goes past the end. A value that
        // looks like an option is still taken as the value: "--setup --force" sets the directory
        // to "--force".
        if (takesValue && i + 1 == args.size())
            return fail(arg + " needs a value");
        // Help returns at once, so arguments after it are never checked.
        if (arg == "--help" || arg == "-h") {
            o.mode = Options::Mode::Help;
            return parsed;
        } else if (arg == "--readings") {
            const std::string& value = args[++i];
            // "0" parses without trouble but fails the range check; the error message states the
            // limits that kMaxReadings sets.
            if (!readNumber(value, o.demo.readings) || o.demo.readings < 1 || o.demo.readings > kMaxReadings)
                return fail("--readings takes a number from 1 to 100000000, not \"" + value + "\"");
        } else if (arg == "--seed") {
            const std::string& value = args[++i];
            // Any value that fits in 64 bits is accepted, 0 included.
            if (!readNumber(value, o.demo.seed))
                return fail("--seed takes a whole number, not \"" + value + "\"");
        } else if (arg == "--setup") {
            if (setup)
                return fail("--setup is given twice");
            setup = true;
            o.target = args[++i];
        } else if (arg == "--scratch") {
            o.demo.scratch = true;
        } else if (arg == "--force") {
            o.force = true;
        } else if (arg.size() > 1 && arg.front() == '-') {
            return fail("unknown option " + arg);
        } else {
            files.push_back(arg);
        }
    }

    // The combination is checked after the loop, so the order in which the options are given does
    // not matter.
    if (setup) {
        if (o.force)
            return fail("--setup never replaces files, so --force does not go with it");
        if (!files.empty())
            return fail("--setup takes a directory and no FILE");
        // This is reached by an empty argument such as --setup "".
        if (o.target.empty())
            return fail("--setup needs a directory");
        o.mode = Options::Mode::Setup;
        return parsed;
    }
    // With files.size() == 2 the message reads "more than one FILE given".
    if (files.size() != 1)
        return fail(files.empty() ? "no FILE given" : "more than one FILE given");
    o.target = files.front();
    o.mode = Options::Mode::Write;
    return parsed;
}

} // namespace pellmor::demo
