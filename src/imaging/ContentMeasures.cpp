// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/ContentMeasures.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace velmora::imaging {
namespace {

// One plane of 8-bit samples, a view.
struct Plane {
    const std::uint8_t* Samples = nullptr;
    std::ptrdiff_t Stride = 0;
    int Width = 0;
    int Height = 0;

    const std::uint8_t* Row(int y) const { return Samples + static_cast<std::ptrdiff_t>(y) * Stride; }
};

// Averages the plane over a grid of columns x rows cells, and spreads its samples over the
// histogram's bins. A large plane is read on every few rows only (two of each row of cells), and
// its histogram taken from every few samples of those: a cell still averages some tens of samples,
// and the histogram some ten thousand, which is all the gist needs.
template <std::size_t N, std::size_t B>
void AverageCells(const Plane& plane, int columns, int rows, std::array<std::uint8_t, N>& cells,
                  std::array<float, B>& histogram)
{
    cells.fill(0);
    histogram.fill(0.0F);
    if (plane.Width <= 0 || plane.Height <= 0) {
        return;
    }
    const int rowStep = std::max(1, plane.Height / (rows * 2));
    const int histogramStep = std::max(1, plane.Width / (columns * 4));
    // Where each column of cells begins; the last one ends at the plane's edge.
    std::vector<int> columnStart(static_cast<std::size_t>(columns) + 1);
    for (int column = 0; column <= columns; ++column) {
        columnStart[static_cast<std::size_t>(column)] =
            static_cast<int>(static_cast<std::int64_t>(column) * plane.Width / columns);
    }
    std::array<std::uint32_t, N> sums{};
    std::array<std::uint32_t, N> counts{};
    std::array<std::uint32_t, B> binCounts{};
    // The rows of one row of cells are added up sample by sample first (a loop the compiler turns
    // into vector additions), then cut into the cells. A row of cells has few enough sampled rows
    // for 16 bits: never more than ten.
    std::vector<std::uint16_t> columnSums(static_cast<std::size_t>(plane.Width), 0);
    int rowOfCells = -1;
    std::uint32_t rowsAdded = 0;
    const auto intoCells = [&] {
        const std::size_t first = static_cast<std::size_t>(rowOfCells) * static_cast<std::size_t>(columns);
        for (int column = 0; column < columns; ++column) {
            const int begin = columnStart[static_cast<std::size_t>(column)];
            const int end = columnStart[static_cast<std::size_t>(column) + 1];
            std::uint32_t sum = 0;
            for (int x = begin; x < end; ++x) {
                sum += columnSums[static_cast<std::size_t>(x)];
            }
            sums[first + static_cast<std::size_t>(column)] += sum;
            counts[first + static_cast<std::size_t>(column)] += static_cast<std::uint32_t>(end - begin) * rowsAdded;
        }
        std::fill(columnSums.begin(), columnSums.end(), std::uint16_t{0});
        rowsAdded = 0;
    };
    for (int y = 0; y < plane.Height; y += rowStep) {
        const int row = static_cast<int>(static_cast<std::int64_t>(y) * rows / plane.Height);
        if (row != rowOfCells) {
            if (rowOfCells >= 0) {
                intoCells();
            }
            rowOfCells = row;
        }
        const std::uint8_t* samples = plane.Row(y);
        std::uint16_t* added = columnSums.data();
        // In blocks of a fixed length, which the compiler adds as vectors at any optimisation.
        constexpr int kBlock = 16;
        int x = 0;
        for (; x + kBlock <= plane.Width; x += kBlock) {
            for (int k = 0; k < kBlock; ++k) {
                added[x + k] = static_cast<std::uint16_t>(added[x + k] + samples[x + k]);
            }
        }
        for (; x < plane.Width; ++x) {
            added[x] = static_cast<std::uint16_t>(added[x] + samples[x]);
        }
        ++rowsAdded;
        for (int h = 0; h < plane.Width; h += histogramStep) {
            ++binCounts[static_cast<std::size_t>(samples[h]) * B / 256];
        }
    }
    if (rowOfCells >= 0) {
        intoCells();
    }
    std::uint64_t sampled = 0;
    for (const std::uint32_t count : binCounts) {
        sampled += count;
    }
    for (std::size_t bin = 0; bin < B; ++bin) {
        histogram[bin] = static_cast<float>(static_cast<double>(binCounts[bin]) / static_cast<double>(sampled));
    }
    // A plane smaller than the grid leaves cells without samples: they take their neighbour's.
    std::uint8_t previous = 0;
    for (std::size_t i = 0; i < N; ++i) {
        if (counts[i] > 0) {
            previous = static_cast<std::uint8_t>((sums[i] + counts[i] / 2) / counts[i]);
        }
        cells[i] = previous;
    }
}

// The BT.601 components of a BGR picture, full range, each as a plane of the picture's size.
struct DerivedPlanes {
    std::vector<std::uint8_t> Y;
    std::vector<std::uint8_t> Cb;
    std::vector<std::uint8_t> Cr;
    int Width = 0;
    int Height = 0;

    Plane Of(const std::vector<std::uint8_t>& samples) const { return {samples.data(), Width, Width, Height}; }
};

DerivedPlanes ComponentsOf(const Picture& picture, bool withChroma)
{
    DerivedPlanes planes;
    planes.Width = picture.Width();
    planes.Height = picture.Height();
    if (picture.Empty()) {
        planes.Width = planes.Height = 0;
        return planes;
    }
    const std::size_t size = static_cast<std::size_t>(planes.Width) * static_cast<std::size_t>(planes.Height);
    planes.Y.resize(size);
    if (withChroma) {
        planes.Cb.resize(size);
        planes.Cr.resize(size);
    }
    const int bytes = picture.BytesPerPixel();
    std::size_t i = 0;
    for (int y = 0; y < planes.Height; ++y) {
        const std::uint8_t* pixel = picture.Row(y);
        for (int x = 0; x < planes.Width; ++x, pixel += bytes, ++i) {
            const int b = pixel[0];
            const int g = pixel[1];
            const int r = pixel[2];
            planes.Y[i] = static_cast<std::uint8_t>((77 * r + 150 * g + 29 * b + 128) >> 8);
            if (withChroma) {
                planes.Cb[i] = static_cast<std::uint8_t>(std::clamp(128 + ((-43 * r - 85 * g + 128 * b) >> 8), 0, 255));
                planes.Cr[i] = static_cast<std::uint8_t>(std::clamp(128 + ((128 * r - 107 * g - 21 * b) >> 8), 0, 255));
            }
        }
    }
    return planes;
}

ContentSignature SignatureOfPlanes(const Plane& luma, const Plane& cb, const Plane& cr)
{
    ContentSignature signature;
    AverageCells(luma, ContentSignature::kLumaColumns, ContentSignature::kLumaRows, signature.Luma,
                 signature.LumaHistogram);
    AverageCells(cb, ContentSignature::kChromaColumns, ContentSignature::kChromaRows, signature.Cb,
                 signature.CbHistogram);
    AverageCells(cr, ContentSignature::kChromaColumns, ContentSignature::kChromaRows, signature.Cr,
                 signature.CrHistogram);
    return signature;
}

template <std::size_t N>
double MeanAbsoluteDifference(const std::array<std::uint8_t, N>& first, const std::array<std::uint8_t, N>& second)
{
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < N; ++i) {
        total += static_cast<std::uint64_t>(std::abs(static_cast<int>(first[i]) - static_cast<int>(second[i])));
    }
    return static_cast<double>(total) / static_cast<double>(N);
}

// Half the sum of the bins' differences: the share of the samples in other bins.
template <std::size_t B>
double MovedShare(const std::array<float, B>& first, const std::array<float, B>& second)
{
    double total = 0.0;
    for (std::size_t bin = 0; bin < B; ++bin) {
        total += std::abs(static_cast<double>(first[bin]) - static_cast<double>(second[bin]));
    }
    return total / 2.0;
}

// The side a picture is reduced to before its Laplacian is taken, at most (see SharpnessOf).
constexpr int kSharpnessWidth = 320;
constexpr int kSharpnessHeight = 180;

double LaplacianVariance(const Plane& luma)
{
    if (luma.Width < 3 || luma.Height < 3) {
        return 0.0;
    }
    const int factor = std::max(1, std::min(luma.Width / kSharpnessWidth, luma.Height / kSharpnessHeight));
    const int width = luma.Width / factor;
    const int height = luma.Height / factor;
    // The plane reduced by the factor, each sample the mean of its factor x factor block.
    std::vector<int> reduced(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const int area = factor * factor;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int sum = 0;
            for (int dy = 0; dy < factor; ++dy) {
                const std::uint8_t* row = luma.Row(y * factor + dy) + x * factor;
                for (int dx = 0; dx < factor; ++dx) {
                    sum += row[dx];
                }
            }
            reduced[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                (sum + area / 2) / area;
        }
    }
    if (width < 3 || height < 3) {
        return 0.0;
    }
    double sum = 0.0;
    double squares = 0.0;
    const auto at = [&](int x, int y) {
        return reduced[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    };
    for (int y = 1; y + 1 < height; ++y) {
        for (int x = 1; x + 1 < width; ++x) {
            const double laplacian = 4 * at(x, y) - at(x - 1, y) - at(x + 1, y) - at(x, y - 1) - at(x, y + 1);
            sum += laplacian;
            squares += laplacian * laplacian;
        }
    }
    const double count = static_cast<double>(width - 2) * static_cast<double>(height - 2);
    const double mean = sum / count;
    return std::max(0.0, squares / count - mean * mean);
}

int HalfUp(int side) { return (side + 1) / 2; }

} // namespace

ContentSignature SignatureOf(const YuvPicture420& planes)
{
    return SignatureOfPlanes({planes.Luma, planes.LumaStride, planes.Width, planes.Height},
                             {planes.Cb, planes.CbStride, HalfUp(planes.Width), HalfUp(planes.Height)},
                             {planes.Cr, planes.CrStride, HalfUp(planes.Width), HalfUp(planes.Height)});
}

ContentSignature SignatureOf(const Picture& picture)
{
    const DerivedPlanes planes = ComponentsOf(picture, true);
    return SignatureOfPlanes(planes.Of(planes.Y), planes.Of(planes.Cb), planes.Of(planes.Cr));
}

double ContentDifference(const ContentSignature& first, const ContentSignature& second)
{
    const double luma = MeanAbsoluteDifference(first.Luma, second.Luma);
    const double cb = MeanAbsoluteDifference(first.Cb, second.Cb);
    const double cr = MeanAbsoluteDifference(first.Cr, second.Cr);
    return (2.0 * luma + cb + cr) / 4.0 / 255.0 * 100.0;
}

double HistogramDifference(const ContentSignature& first, const ContentSignature& second)
{
    const double luma = MovedShare(first.LumaHistogram, second.LumaHistogram);
    const double cb = MovedShare(first.CbHistogram, second.CbHistogram);
    const double cr = MovedShare(first.CrHistogram, second.CrHistogram);
    return (2.0 * luma + cb + cr) / 4.0 * 100.0;
}

double SharpnessOf(const YuvPicture420& planes)
{
    return LaplacianVariance({planes.Luma, planes.LumaStride, planes.Width, planes.Height});
}

double SharpnessOf(const Picture& picture)
{
    const DerivedPlanes planes = ComponentsOf(picture, false);
    return LaplacianVariance(planes.Of(planes.Y));
}

} // namespace velmora::imaging
