#include "Readings.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace pellmor::demo {
namespace {

// Readings per installation, 1 to 8, about 4 on average.
constexpr std::array<std::uint32_t, 8> kReadingsWeights = {10, 12, 16, 20, 16, 12, 8, 6};

// Meter-reading types. The periodic reading "01" dominates, as in real billing
// data; "09" occurs although te614 has no text for it.
constexpr std::array<const char*, 9> kTypes = {"01", "02", "03", "04", "05", "06", "07", "08", "09"};
constexpr std::array<std::uint32_t, 9> kTypeWeights = {60, 8, 6, 6, 4, 4, 5, 3, 4};
constexpr std::size_t kPeriodic = 0;

// Divisions with their unit, a typical household's use per day and the
// resolution of the register, all in thousandths of the unit: electricity
// 9.6 kWh a day read to one decimal, gas 4 m3 read to three, water 0.3 m3 to two.
struct Division {
    const char* code;
    const char* unit;
    std::int64_t usePerDay;
    std::int64_t resolution;
};
constexpr std::array<Division, 3> kDivisions = {{
    {"01", "KWH", 9600, 100},
    {"02", "M3", 4000, 1},
    {"03", "M3", 300, 10},
}};
constexpr std::array<std::uint32_t, 3> kDivisionWeights = {60, 25, 15};

// The category a reading is ordered as (te436 codes). Most are taken that way;
// some end as an estimate, the cases an auditor looks for.
constexpr std::array<const char*, 4> kPlanned = {"01", "02", "04", "06"};
constexpr std::array<std::uint32_t, 4> kPlannedWeights = {55, 30, 10, 5};

constexpr int kFirstDays = 730;             // first readings fall into 2015 and 2016
// Document numbers follow the date: each day has a block of a million, and its
// numbers start somewhere in the first tenth of the block, as if the day's
// first documents had gone to other divisions.
constexpr std::uint64_t kDayStride = 1'000'000;
constexpr std::uint32_t kDayCapacity = 900'000;

std::uint64_t dayOffset(int day)
{
    Random mix(static_cast<std::uint64_t>(day));
    return mix.next() % 100'000;
}

} // namespace

ReadingGenerator::ReadingGenerator(const TableShape& shape)
    : random_(shape.seed),
      remaining_(shape.readings),
      installation_(shape.installationBase),
      documentBase_(shape.documentBase),
      documentsPerDay_(4096, 0)
{
}

bool ReadingGenerator::next(Reading& out)
{
    if (nextPending_ == pending_.size()) {
        if (remaining_ <= 0)
            return false;
        makeInstallation();
    }
    out = pending_[nextPending_++];
    return true;
}

void ReadingGenerator::makeInstallation()
{
    pending_.clear();
    nextPending_ = 0;

    // Gaps between installation numbers, as left by installations since removed.
    installation_ += 1 + random_.below(9);
    const auto count = std::min<std::int64_t>(
        static_cast<std::int64_t>(random_.pick(kReadingsWeights)) + 1, remaining_);
    const Division& division = kDivisions[random_.pick(kDivisionWeights)];
    const std::int64_t percentOfTypical = 50 + random_.below(151);

    int day = static_cast<int>(random_.below(kFirstDays));
    // The register has been counting for up to twenty years before the first reading.
    std::int64_t value = static_cast<std::int64_t>(random_.below(7300)) * division.usePerDay
                         * percentOfTypical / 100 / division.resolution * division.resolution;
    bool periodic = false;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::size_t type = random_.pick(kTypeWeights);
        if (i > 0) {
            // Periodic readings come about a year apart; the others in between.
            const int gap = type == kPeriodic ? 330 + static_cast<int>(random_.below(66))
                                              : 14 + static_cast<int>(random_.below(167));
            day += gap;
            const std::int64_t jitter = 80 + random_.below(41);
            const std::int64_t use = gap * division.usePerDay * percentOfTypical / 100 * jitter / 100;
            value += std::max(use / division.resolution, std::int64_t{1}) * division.resolution;
        }
        periodic = periodic || type == kPeriodic;

        // Strictly later days keep the numbers of one installation rising
        // with its dates, so key order is date order.
        if (static_cast<std::size_t>(day) >= documentsPerDay_.size())
            documentsPerDay_.resize(static_cast<std::size_t>(day) + 1024, 0);
        auto& perDay = documentsPerDay_[static_cast<std::size_t>(day)];
        if (perDay == kDayCapacity)
            throw std::runtime_error("too many readings on one day for 12-digit document numbers");

        Reading r;
        r.installation = installation_;
        r.document = documentBase_ + static_cast<std::uint64_t>(day) * kDayStride + dayOffset(day) + perDay++;
        r.day = day;
        r.thousandths = value;
        r.division = division.code;
        r.unit = division.unit;
        r.type = kTypes[type];
        r.planned = kPlanned[random_.pick(kPlannedWeights)];
        const auto outcome = random_.below(100);
        r.actual = outcome < 86 ? r.planned : outcome < 96 ? "03" : "05";
        pending_.push_back(r);
    }

    remaining_ -= count;
    stats_.readings += count;
    stats_.installations += 1;
    stats_.installationsWithPeriodic += periodic ? 1 : 0;
}

std::string isoDate(int day)
{
    using namespace std::chrono;
    const year_month_day date{sys_days{2015y / January / 1} + days{day}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

} // namespace pellmor::demo
