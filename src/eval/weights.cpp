// The fixed-point arithmetic of the evaluation's weights, which every weighted term shares.
#include "eval/weights.h"

#include <algorithm>
#include <limits>

#include "base/util.h"

int32_t eval_percent_weight(int32_t percent) {
    return percent_fixed<int32_t>(percent, 256);
}

int32_t eval_apply_weight(int64_t value, int32_t weight) {
    constexpr int64_t LOW = std::numeric_limits<int32_t>::min(), HIGH = std::numeric_limits<int32_t>::max();
    int64_t product;
    // A product beyond 64 bits is far beyond 32 bits after the division too.
    if (__builtin_mul_overflow(value, int64_t{weight}, &product))
        return (value < 0) != (weight < 0) ? LOW : HIGH;
    return static_cast<int32_t>(std::clamp(product / 256, LOW, HIGH));
}
