/*
 * Times the archive classes on synthetic block records: a count, then that many records back to
 * back. The read benchmark decodes what the write benchmark's helper produces, so a field changed
 * in WriteBlock must change in the read loop too.
 */
#include "platform/Archive.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A block record as the project file holds it: common part, then a timer's fields.
void WriteBlock(CArchiveWriter &w, int i)
{
    w.WriteInt32(i / 40 + 1);
    w.WriteInt32(20);
    w.WriteInt32(3);
    w.WriteFloat(1.0f);
    w.WriteInt32(100 + (i % 12) * 80);
    // Twelve blocks to a row: i = 13 gives 100 + 1 * 80 = 180 on the line above and 1 * 90 = 90
    // here.
    w.WriteInt32((i / 12) * 90);
    w.WriteString("T" + std::to_string(i % 100));
    w.WriteString(i % 7 == 0 ? std::string(300, 'c') : std::string("delay"));
    for (int k = 0; k < 3; ++k)
        w.WriteInt32(k);
    w.WriteFloat(2.5f);
    w.WriteFloat(0.5f);
    w.WriteInt32(i % 16);
    w.WriteInt32(0);
}

QByteArray WriteBlocks(int count)
{
    CArchiveWriter w;
    w.WriteInt32(count);
    for (int i = 0; i < count; ++i)
        WriteBlock(w, i);
    return w.Data();
}

void BM_ArchiveWriteBlocks(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        QByteArray data = WriteBlocks(count);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ArchiveWriteBlocks)->Arg(5000);

void BM_ArchiveReadBlocks(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    const QByteArray data = WriteBlocks(count);
    for (auto _ : state) {
        CArchiveReader r(data);
        const int n = r.ReadInt32();
        std::int64_t sum = 0;
        for (int i = 0; i < n && r.Ok(); ++i) {
            for (int k = 0; k < 3; ++k)
                sum += r.ReadInt32();
            sum += static_cast<std::int64_t>(r.ReadFloat());
            sum += r.ReadInt32() + r.ReadInt32();
            // C++ leaves open which of the two calls runs first; both read a string and only the
            // sum counts, so the result is the same.
            sum += static_cast<std::int64_t>(r.ReadString().size() + r.ReadString().size());
            for (int k = 0; k < 3; ++k)
                sum += r.ReadInt32();
            sum += static_cast<std::int64_t>(r.ReadFloat() + r.ReadFloat());
            sum += r.ReadInt32() + r.ReadInt32();
        }
        // A loop that reads too little can leave Ok true, so reaching the end is checked too.
        if (!r.Ok() || !r.AtEnd())
            state.SkipWithError("archive did not read back");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_ArchiveReadBlocks)->Arg(5000);

} // namespace
