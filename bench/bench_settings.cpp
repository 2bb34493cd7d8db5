// sroko-bench-settings [--keys N,N,...]: how the settings file's reading and writing grow with
// its length. For each size a file is made whose main window section holds that many keys
// besides the window's own; then the window's state is read as at start-up and saved as at
// close (which drops the keys it does not know), and a state with that many properties is
// written and read back. Each figure is printed with its time per thousand keys: a flat
// column means linear.
#include "core/form_state.h"
#include "core/ini_file.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <functional>

namespace {

const QString kSection = QStringLiteral("MAIN_WINDOW");

struct Seconds {
    double wall = 0;
    double cpu = 0; // this process's own, so that other work on the machine does not count
};

double cpuNow() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

Seconds secondsOf(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuNow();
    work();
    return {timer.nsecsElapsed() / 1e9, cpuNow() - cpuStart};
}

void writeFile(const QString& path, int keys) {
    QByteArray text = "[DB]\nDBFile=\nLastUpdate=01.01.2025\n\n[MAIN_WINDOW]\nVersion=1\n"
                      "WindowState=0\nWidth=1008\nHeight=824\nLeft=100\nTop=80\n";
    for (int i = 0; i < keys; ++i)
        text += "Prop.Stale" + QByteArray::number(i) + '=' + QByteArray::number(i) + '\n';
    text += "\n[BUH_ACCOUNT]\nVersion=1\nWidth=700\nHeight=500\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

void print(const char* what, int keys, Seconds seconds) {
    std::printf("keys=%d %s wall_s=%.3f cpu_s=%.3f cpu_per_1000_keys_ms=%.2f\n", keys, what,
                seconds.wall, seconds.cpu, keys > 0 ? seconds.cpu * 1e6 / keys : 0.0);
}

void measure(const QString& folder, int keys) {
    const QString path = folder + QStringLiteral("/Sroko.ini");
    writeFile(path, keys);
    IniFile ini(path);
    FormStateStorage storage(ini, kSection + u'\\');

    FormState loaded;
    print("load_window_state", keys, secondsOf([&] { loaded = storage.load(); }));
    if (loaded.properties.size() != keys) {
        std::fprintf(stderr, "read %lld properties of %d\n",
                     static_cast<long long>(loaded.properties.size()), keys);
        std::exit(1);
    }

    FormState closing;
    closing.windowState = FormState::kNormal;
    closing.size = QSize(1008, 824);
    closing.position = QPoint(100, 80);
    print("save_dropping_stale_keys", keys, secondsOf([&] { storage.save(closing); }));

    print("save_new_keys", keys, secondsOf([&] { storage.save(loaded); }));
    FormState again;
    print("load_again", keys, secondsOf([&] { again = storage.load(); }));
    if (!(again == loaded)) {
        std::fprintf(stderr, "the state did not read back as saved\n");
        std::exit(1);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QList<int> sizes = {1000, 10000, 50000};
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--keys"));
    if (at >= 0 && at + 1 < args.size()) {
        sizes.clear();
        for (const QString& part : args.at(at + 1).split(u','))
            sizes.append(part.toInt());
    }
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    for (const int keys : sizes)
        measure(dir.path(), keys);
    return 0;
}
