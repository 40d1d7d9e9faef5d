#include "platform/Canvas.h"

#include <atomic>

namespace tolvar {

namespace {
std::atomic<uint64_t> g_nextMetricsId{1};
}

Canvas::Canvas() : metricsId_(g_nextMetricsId.fetch_add(1)) {}

}  // namespace tolvar
