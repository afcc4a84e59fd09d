// Scrolling a grid over a large snapshot: the time to open it into the grid
// and to repaint after each jump, and how many cells the model was asked for
// (only the painted ones).
//   bench_grid DATABASE [TABLE]    (runs on Qt's offscreen platform)
#include "bench/BenchSupport.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "data/bind/DataSource.h"
#include "ui/kit/DBGrid.h"

#include <QApplication>
#include <QScrollBar>

using namespace pellmor;



int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_grid DATABASE [TABLE]\n");
        return 2;
    }
    const std::string table = argc > 2 ? argv[2] : "eableablg1";
    data::Connection connection;
    connection.setProvider("Provider=SQLite");
    connection.setConnectionString(std::string("Data Source=") + argv[1]);
    connection.open();
    data::Dataset set(connection, "bench", "SELECT * FROM " + table);
    data::DataSource source("source", &set);
    data::DBGrid grid("grid");
    grid.resize(800, 600);
    grid.setDataSource(&source);
    grid.show();

    auto start = std::chrono::steady_clock::now();
    set.open();
    grid.viewport()->grab();
    std::printf("open %d rows into the grid and paint: %.3f s\n", set.recordCount(), bench::secondsSince(start));

    QScrollBar* bar = grid.verticalScrollBar();
    const int steps = 200;
    int painted = 0;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i <= steps; ++i) {
        bar->setValue(bar->maximum() / steps * i);
        painted += grid.viewport()->grab().isNull() ? 0 : 1; // renders the visible rows
    }
    const double perJump = bench::secondsSince(start) / (steps + 1);
    std::printf("jump and repaint across the whole grid: %.2f ms a step (%d steps painted)\n", perJump * 1000, painted);

    start = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i)
        set.moveTo(i * (set.recordCount() / 1000));
    std::printf("cursor moves followed by the grid: %.3f ms a move\n", bench::secondsSince(start));
    std::printf("grid shows row %d of %d\n", grid.currentIndex().row() + 1, set.recordCount());
    return 0;
}
