// The Blowfish cipher's throughput in each chaining mode over 1 MB, the cost
// of one key schedule, and one call of the fixed-key text form (which runs a
// whole key schedule for a few bytes).

#include "sleepwake/cipher/blowfish.h"
#include "sleepwake/cipher/blowfish_support.h"

#include <benchmark/benchmark.h>

namespace {

void BM_Encrypt(benchmark::State& state)
{
    Blowfish cipher;
    (void)cipher.setKey("a bench key of some length");
    cipher.Mode = int(state.range(0));
    // Whole blocks, so the buffer keeps its size from call to call.
    QByteArray data(1 << 20, 'b');
    for (auto _ : state) {
        const CipherStatus status = cipher.Encrypt(data);
        benchmark::DoNotOptimize(data.data());
        if (!status.ok())
            state.SkipWithError(status.error.toStdString().c_str());
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_Encrypt)
    ->Arg(Blowfish::ECB)
    ->Arg(Blowfish::CBC)
    ->Arg(Blowfish::CFB)
    ->Unit(benchmark::kMillisecond);

void BM_Decrypt(benchmark::State& state)
{
    Blowfish cipher;
    (void)cipher.setKey("a bench key of some length");
    cipher.Mode = int(state.range(0));
    const QByteArray cipherText(1 << 20, 'b');
    for (auto _ : state) {
        // A fresh copy each time (about 1% of the cost): deciphering may cut
        // pad bytes.
        QByteArray data = cipherText;
        const CipherStatus status = cipher.Decrypt(data);
        benchmark::DoNotOptimize(data.data());
        if (!status.ok())
            state.SkipWithError(status.error.toStdString().c_str());
    }
    state.SetBytesProcessed(state.iterations() * cipherText.size());
}
BENCHMARK(BM_Decrypt)
    ->Arg(Blowfish::ECB)
    ->Arg(Blowfish::CBC)
    ->Arg(Blowfish::CFB)
    ->Unit(benchmark::kMillisecond);

void BM_KeySchedule(benchmark::State& state)
{
    Blowfish cipher;
    for (auto _ : state) {
        (void)cipher.setKey(BlowfishSupport::kFixedKey);
        benchmark::DoNotOptimize(cipher.S[3][255]);
    }
}
BENCHMARK(BM_KeySchedule)->Unit(benchmark::kMicrosecond);

void BM_TextFormRoundTrip(benchmark::State& state)
{
    for (auto _ : state) {
        QByteArray block("a short text");
        const CipherResult<QString> text = BlowfishSupport::encrypt(block);
        benchmark::DoNotOptimize(BlowfishSupport::decrypt(text.value).value);
    }
}
BENCHMARK(BM_TextFormRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
