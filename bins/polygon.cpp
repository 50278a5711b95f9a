#include "bins/polygon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// For a polygon without area, where every triangle has area zero: the point
// lies on it when it lies within the vertices' bounding box (the vertices
// and the point are then on one line, or all one point).
bool withinBounds(TBinPoint point, int n, const TBinPoint* vertices) {
    float minX = vertices[0].X, maxX = vertices[0].X;
    float minY = vertices[0].Y, maxY = vertices[0].Y;
    for (int i = 1; i < n; ++i) {
        minX = std::min(minX, vertices[i].X);
        maxX = std::max(maxX, vertices[i].X);
        minY = std::min(minY, vertices[i].Y);
        maxY = std::max(maxY, vertices[i].Y);
    }
    return point.X >= minX && point.X <= maxX && point.Y >= minY && point.Y <= maxY;
}

}  // namespace

double SignedArea(int n, const TBinPoint* vertices) {
    if (n < 3 || !vertices) return 0.0;
    double sum = 0.0;
    int previous = n - 1;
    for (int i = 0; i < n; ++i) {
        const TBinPoint& p = vertices[previous];
        const TBinPoint& v = vertices[i];
        // Products of two floats are exact in double.
        sum += static_cast<double>(p.X) * v.Y - static_cast<double>(p.Y) * v.X;
        previous = i;
    }
    return sum * 0.5;
}

bool PointInConvexPolygon(TBinPoint point, int n, const TBinPoint* vertices) {
    if (n < 3 || !vertices) return false;
    int positive = 0;
    int negative = 0;
    int zero = 0;
    int previous = n - 1;
    for (int i = 0; i < n; ++i) {
        const TBinPoint triangle[3] = {vertices[previous], vertices[i], point};
        const float area = static_cast<float>(SignedArea(3, triangle));
        if (std::isnan(area)) return false;
        if (area > 0.0f)
            ++positive;
        else if (area < 0.0f)
            ++negative;
        else
            ++zero;
        previous = i;
    }
    if (zero == n) return withinBounds(point, n, vertices);
    return n == std::abs(positive - negative) + zero;
}
