// The pruning module's compile-time tables against the computation they replace.
#include <gtest/gtest.h>

#include <cmath>

#include "search/pruning.h"

namespace {

// The reduction tables equal floor() of the same quotients of the C library's log, entry by entry.
TEST(PruningTest, ReductionTablesMatchTheLibraryLog) {
    for (int x = 1; x < REDUCTION_SIZE; x++)
        ASSERT_EQ(reduction_log(x), std::log(static_cast<double>(x))) << x;
    for (int d = 0; d < REDUCTION_SIZE; d++)
        for (int m = 0; m < REDUCTION_SIZE; m++) {
            int pv = 0, nonpv = 0;
            if (d > 0 && m > 0) {
                const double ld = std::log(static_cast<double>(d)), lm = std::log(static_cast<double>(m));
                const double qpv = ld * lm / 3.0, qnon = lm * (1.0 + ld) / 2.5;
                pv = qpv < 1.0 ? 0 : static_cast<int>(std::floor(qpv));
                nonpv = qnon < 1.0 ? 0 : static_cast<int>(std::floor(qnon));
            }
            ASSERT_EQ(reduction_pv.value[d][m], pv) << d << "," << m;
            ASSERT_EQ(reduction_nonpv.value[d][m], nonpv) << d << "," << m;
        }
}

} // namespace
