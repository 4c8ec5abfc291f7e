// What the bridge costs: decoding status answers of growing size, and one engine call set against
// a bare start of the same Node.js (the ratio is the bridge's own share).
#include "ControlStatus.h"
#include "Engine.h"
#include "StatusAnswer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The answer is built once before the loop, so the timing holds the decoding alone; the registered
// 1, 10 and 100 go to benchStatusAnswer to set its size.
void BM_DecodeStatus(benchmark::State& state)
{
    const QByteArray answer = benchStatusAnswer(int(state.range(0)));
    for (auto _ : state) {
        ControlStatus status = Engine::decode<ControlStatus>(answer);
        benchmark::DoNotOptimize(status);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * answer.size());
}
BENCHMARK(BM_DecodeStatus)->Arg(1)->Arg(10)->Arg(100);

void BM_BareNodeStart(benchmark::State& state)
{
    for (auto _ : state) {
        QProcess node;
        node.start(QStringLiteral(QUORVANE_BENCH_NODE), {QStringLiteral("-e"), QString()});
        // Waits without the usual time limit, so a slow start is measured in full.
        node.waitForFinished(-1);
        benchmark::DoNotOptimize(node.readAllStandardOutput());
    }
}
// The work happens in a child process, so wall time is what counts; this process's CPU time would
// miss it.
BENCHMARK(BM_BareNodeStart)->Unit(benchmark::kMillisecond)->UseRealTime();

// One "status" call of a script that prints a one-company answer, through the whole bridge.
void BM_EngineCall(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("bin.js"));
    QFile file(script);
    file.open(QIODevice::WriteOnly);
    const QByteArray answer = QJsonDocument::fromJson(benchStatusAnswer(1)).toJson(QJsonDocument::Compact);
    // Base64 has no quotes or backslashes, so the answer fits a single-quoted script string
    // unescaped.
    file.write("process.stdout.write(Buffer.from('" + answer.toBase64() + "', 'base64'));\n");
    file.close();
    qputenv("QUORVANE_ENGINE", script.toLocal8Bit());
    qputenv("QUORVANE_NODE", QUORVANE_BENCH_NODE);

    for (auto _ : state) {
        QEventLoop loop;
        std::optional<ControlStatus> status;
        // Takes its pointers as parameters, which are copied into the coroutine's frame, instead
        // of as captures, which would stay in the lambda object.
        auto call = [](QEventLoop* loop, std::optional<ControlStatus>* out) -> QCoro::Task<> {
            const QStringList words{QStringLiteral("status")};
            *out = co_await Engine::call<ControlStatus>(words);
            loop->quit();
        };
        auto task = call(&loop, &status);
        // A call that finished already has called quit() on a loop not yet running, which has no
        // effect; exec() would then wait forever.
        if (!status)
            loop.exec();
        if (!status || status->companies.size() != 1)
            state.SkipWithError("the call did not answer");
    }
}
BENCHMARK(BM_EngineCall)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Initialize takes its own flags out of argv, so whatever remains is unknown and ends the run
    // with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
