#pragma once
// The one way a computation runs from a compute action, a compute button or
// an example button: whatever the computation throws (memory running out
// above all) ends that computation with a message, never the program; the
// data sheet is left as it was.
#include <QString>
#include <functional>

class QWidget;

namespace zguard {

// Shown when the memory of the machine does not hold what the computation
// needs (std::bad_alloc, std::length_error).
inline constexpr const char* kOutOfMemory =
    "内存不足，不能完成本次计算（数据量太大）。数据表未受影响，可以减少数据后再计算。";
// Shown for any other failure the computation did not foresee.
inline constexpr const char* kUnexpected = "计算中出现意外错误，本次计算已停止。数据表未受影响。";

// Runs fn; an exception it throws is caught and shown over `parent`, after
// `failed` (when given) has run.  A computation that was told to stop
// (zstop::Stopped) ends with no message.  Returns false when fn did not
// finish.
bool run(QWidget* parent, const std::function<void()>& fn, const std::function<void()>& failed = {});

// Test hook: called inside the guard just before the computation (empty:
// none).  A hook that throws stands for a computation that runs out of
// memory.
void setFaultHook(std::function<void()> hook);

}  // namespace zguard
