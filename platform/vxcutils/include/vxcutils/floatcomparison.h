#pragma once

#include <algorithm>
#include <cmath>

namespace vxctuils {

class FloatComparison {
public:
    // Equal if |a-b| <= abs eps or <= rel eps * max(|a|,|b|); NaN never, inf only to itself.
    static bool equal(double a, double b) { return compare(a, b, 1e-9, 1e-12); }
    static bool equal(float a, float b) { return compare(a, b, 1e-6f, 1e-5f); }

private:
    template <typename T>
    static bool compare(T a, T b, T absEpsilon, T relEpsilon) {
        if (a == b) {
            return true;
        }
        // Unequal infinities would otherwise pass the relative test (inf <= eps * inf).
        if (std::isnan(a) || std::isnan(b) || std::isinf(a) || std::isinf(b)) {
            return false;
        }
        const T diff = std::fabs(a - b);
        if (diff <= absEpsilon) {
            return true;
        }
        return diff <= relEpsilon * std::max(std::fabs(a), std::fabs(b));
    }
};

}  // namespace vxctuils
