// pellmor-demo-db: writes a realistic, reproducible database of meter readings
// for trying and benchmarking pellmor, and with --setup a ready-to-run demo.
#include "DemoDatabase.h"
#include "Options.h"
#include "Setup.h"

#include <exception>
#include <iostream>

using namespace pellmor::demo;

namespace {

void printSummary(const std::string& table, const TableStats& stats)
{
    std::cout << table << ": " << stats.readings << " readings, " << stats.installations
              << " installations, " << stats.installationsWithPeriodic << " with a reading of type 01\n";
}

// Every mode prints to standard output and returns 0; failures reach main as exceptions.
int run(const Options& options)
{
    switch (options.mode) {
    case Options::Mode::Help:
        std::cout << usageText();
        return 0;
    case Options::Mode::Write: {
        // The summary carries statistics for both reading tables, printed in that order.
        const DemoSummary summary = writeDemoDatabase(options.target, options.demo, options.force);
        std::cout << "wrote " << options.target.string() << '\n';
        printSummary("eableablg1", summary.first);
        printSummary("eableablg2", summary.second);
        return 0;
    }
    case Options::Mode::Setup: {
        const auto created = setupDemo(options.target, options.demo);
        for (const auto& file : created)
            std::cout << "created " << file.string() << '\n';
        // An empty list means every demo file already existed.
        if (created.empty())
            std::cout << "nothing to create: the demo files are all in " << options.target.string() << '\n';
        return 0;
    }
    }
    // Reached only for a mode value outside the enum's three cases.
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // argv[0] is skipped; the remaining arguments go to parseOptions as strings.
    const ParsedOptions parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::cerr << "pellmor-demo-db: " << parsed.error << "\n\n" << usageText();
        // Exit codes are 2 for bad options (with the usage text) and 1 for a failure while
        // running; otherwise main returns what run returns.
        return 2;
    }
    try {
        return run(parsed.options);
    } catch (const std::exception& e) {
        std::cerr << "pellmor-demo-db: " << e.what() << '\n';
        return 1;
    }
}
