// One libFuzzer program per target: KESTROVA_FUZZ_TARGET names it.
#include "FuzzTargets.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The readers' debug lines would be most of the time spent on each input.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    static QCoreApplication app(*argc, *argv);
    Fuzz::setUp();
    if (!Fuzz::target(KESTROVA_FUZZ_TARGET)) {
        std::fprintf(stderr, "no fuzz target %s\n", KESTROVA_FUZZ_TARGET);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const Fuzz::Target *t = Fuzz::target(KESTROVA_FUZZ_TARGET);
    t->run(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
