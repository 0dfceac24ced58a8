// make-window-pictures OUTDIR: draws the pictures the windows show into
// OUTDIR, with a transparent background: the chimes window's eight (six
// tubes of falling length and the top piece of each arrangement, PNG files)
// and the Audio Record window's record button ("Burn_Button.tif", a TIFF
// file under the name the window reads). The build runs it; the output is
// the same on every run.
//
// Every pixel is worked out here, from four by four samples, rather than
// painted with QPainter: the raster engine picks its blending code by the
// processor, so its pictures could differ by a shade from one machine to
// the next. The program treats pure white as transparent, so no shade here
// reaches it.

#include <QImage>
#include <QImageWriter>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace {

struct Colour {
    double r = 0, g = 0, b = 0;
};

Colour operator*(Colour c, double k)
{
    return { c.r * k, c.g * k, c.b * k };
}
Colour operator+(Colour a, Colour b)
{
    return { a.r + b.r, a.g + b.g, a.b + b.b };
}
Colour mix(Colour a, Colour b, double t)
{
    return a * (1 - t) + b * t;
}

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// What one sample shows: a colour, or nothing (transparent).
using Scene = std::function<std::optional<Colour>(double x, double y)>;

QImage render(int width, int height, const Scene& scene)
{
    constexpr int kSamples = 4;
    QImage image(width, height, QImage::Format_ARGB32);
    for (int py = 0; py < height; ++py) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(py));
        for (int px = 0; px < width; ++px) {
            double r = 0, g = 0, b = 0;
            int covered = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const std::optional<Colour> c
                        = scene(px + (sx + 0.5) / kSamples, py + (sy + 0.5) / kSamples);
                    if (!c)
                        continue;
                    ++covered;
                    r += clamp01(c->r);
                    g += clamp01(c->g);
                    b += clamp01(c->b);
                }
            if (covered == 0) {
                line[px] = 0;
                continue;
            }
            // Straight (not premultiplied) colour: the average of the covered
            // samples, with the coverage as alpha. Capped below white.
            const auto channel = [covered](double sum) {
                return std::min(250, static_cast<int>(std::lround(sum / covered * 255)));
            };
            const int alpha = static_cast<int>(std::lround(255.0 * covered / (kSamples * kSamples)));
            line[px] = qRgba(channel(r), channel(g), channel(b), alpha);
        }
    }
    return image;
}

// Repeatable noise: a hash of the lattice point, smoothly interpolated.
double hash(int x, int y)
{
    auto h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / static_cast<double>(0x1000000);
}

double noise(double x, double y)
{
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    const double tx = smooth(x - fx), ty = smooth(y - fy);
    const double top = hash(ix, iy) * (1 - tx) + hash(ix + 1, iy) * tx;
    const double bottom = hash(ix, iy + 1) * (1 - tx) + hash(ix + 1, iy + 1) * tx;
    return top * (1 - ty) + bottom * ty;
}

// Distance from a point to a segment.
double toSegment(double x, double y, double x0, double y0, double x1, double y1)
{
    const double dx = x1 - x0, dy = y1 - y0;
    const double t = clamp01(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy));
    return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
}

const Colour kCord { 0.30, 0.24, 0.19 };
const Colour kBrass { 0.80, 0.63, 0.30 };

// The hanging cords: dark twine, a little lighter along its upper-left side.
std::optional<Colour> cord(double x, double y, double x0, double y0, double x1, double y1)
{
    constexpr double kHalfWidth = 0.7;
    const double d = toSegment(x, y, x0, y0, x1, y1);
    if (d > kHalfWidth)
        return std::nullopt;
    return kCord * (1.15 - 0.35 * d / kHalfWidth);
}

// The brass ring the chime hangs by, lit from the upper left.
std::optional<Colour> ring(double x, double y, double cx, double cy)
{
    constexpr double kRadius = 3.6, kHalfThickness = 0.8;
    const double dx = x - cx, dy = y - cy;
    const double d = std::hypot(dx, dy);
    if (std::abs(d - kRadius) > kHalfThickness)
        return std::nullopt;
    const double lit = d > 0 ? (-dx - dy) / (d * std::sqrt(2.0)) : 0;
    return kBrass * (0.72 + 0.3 * lit + 0.12 * (kRadius - d) / kHalfThickness);
}

// A small brass eye where a cord meets the wood.
std::optional<Colour> eye(double x, double y, double cx, double cy)
{
    const double d = std::hypot(x - cx, y - cy);
    if (d > 1.3)
        return std::nullopt;
    return kBrass * (1.05 - 0.35 * d / 1.3 - 0.15 * (y - cy));
}

// Satin aluminium on a cylinder seen from the front, lit from the left: nx
// runs from -1 at the left edge to 1 at the right, along is 0 at the tube's
// top and 1 at its foot, grain is the brushing's row.
Colour metal(double nx, double along, double grain)
{
    const Colour base { 0.70, 0.72, 0.76 };
    const double nz = std::sqrt(std::max(0.0, 1 - nx * nx));
    const double lx = -0.5, lz = 0.866;
    const double diffuse = std::max(0.0, nx * lx + nz * lz);
    // Blinn's half vector between the light and the eye (0, 0, 1).
    const double hx = lx, hz = lz + 1, hn = std::hypot(hx, hz);
    const double spec = std::pow(std::max(0.0, (nx * hx + nz * hz) / hn), 70);
    // A cool reflected light on the right and a darker band beside the
    // highlight, as polished tubes show the room around them.
    const double bounce = 0.16 * std::exp(-std::pow((nx - 0.74) / 0.11, 2));
    const double band = 0.10 * std::exp(-std::pow((nx - 0.30) / 0.13, 2));
    Colour c = base * (0.20 + 0.74 * diffuse - band) + Colour { 0.85, 0.88, 0.92 } * spec
        + Colour { 0.55, 0.62, 0.75 } * bounce;
    c = c * ((1 - 0.12 * along) * (1 + 0.03 * (noise(grain * 0.8, 3.5) - 0.5)));
    return c;
}

// Tube i: a cord from the top of the picture, parting into two strands that
// go through holes near the tube's top; the tube's open top seen a little
// from above; the body shaded as a cylinder; a rounded foot.
constexpr int kTubeWidth = 14;
constexpr double kCordLength = 12;
constexpr std::array<int, 6> kTubeLengths { 198, 180, 163, 148, 134, 121 };

QImage tube(int index)
{
    const double height = kCordLength + kTubeLengths[static_cast<std::size_t>(index)];
    const double cx = kTubeWidth / 2.0, r = 6.4, e = 1.9;
    const double top = kCordLength + e, foot = height - e - 0.3;
    const double holeY = top + e + 3.2, holeDx = 3.5;
    const double knotY = kCordLength - 2.5;
    return render(kTubeWidth, static_cast<int>(height), [=](double x, double y) -> std::optional<Colour> {
        for (const double side : { -1.0, 1.0 })
            if (auto c = cord(x, y, cx, knotY, cx + side * holeDx, holeY))
                return c;
        if (auto c = cord(x, y, cx, -1, cx, knotY))
            return c;
        for (const double side : { -1.0, 1.0 })
            if (std::hypot(x - (cx + side * holeDx), (y - holeY) * 0.9) < 1.1)
                return Colour { 0.09, 0.09, 0.10 };
        const double u = (x - cx) / r;
        if (std::abs(u) > 1)
            return std::nullopt;
        const double w = std::sqrt(1 - u * u);
        const double along = (y - top) / (foot - top);
        if (std::abs(y - top) <= e * w) {
            // The open top: a dark inside within a bright lip.
            const double ri = r - 1.3, ei = e - 0.6, ui = (x - cx) / ri;
            if (std::abs(ui) < 1 && std::abs(y - top) <= ei * std::sqrt(1 - ui * ui))
                return Colour { 0.10, 0.10, 0.12 }
                + Colour { 0.16, 0.16, 0.18 } * clamp01((y - top + ei) / (2 * ei));
            return metal(u * 0.7, 0, y) * 1.18;
        }
        if (y < top || y > foot + e * w)
            return std::nullopt;
        Colour c = metal(u, clamp01(along), y);
        if (y - (top + e * w) < 0.8)
            c = c * 1.15; // the lip's front edge catches the light
        if (foot + e * w - y < 1.0)
            c = c * 0.72; // the rounded foot turns away
        return c;
    });
}

// Honey-coloured wood whose grain runs along x.
Colour wood(double x, double y, Colour light, Colour dark)
{
    const double t = y * 0.75 + 2.2 * std::sin(x * 0.031 + 0.4) + 1.1 * std::sin(x * 0.083 + 1.9)
        + 0.9 * noise(x * 0.05, y * 0.4);
    const double lines = std::pow(0.5 + 0.5 * std::sin(t * 2.1), 6);
    const double patch = noise(x * 0.02 + 7, y * 0.2);
    const double fine = 0.07 * (noise(x * 0.6, y * 2.5) - 0.5);
    return mix(light, dark, clamp01(0.55 * lines + 0.3 * patch)) * (1 + fine);
}

// Inside a rounded rectangle, and how far inside (in pixels, roughly).
double insideRoundedRect(
    double x, double y, double left, double top, double right, double bottom, double radius)
{
    const double qx = std::max({ left + radius - x, x - (right - radius), 0.0 });
    const double qy = std::max({ top + radius - y, y - (bottom - radius), 0.0 });
    const double corner = radius - std::hypot(qx, qy);
    const double edges = std::min({ x - left, right - x, y - top, bottom - y });
    return std::min(corner, edges);
}

// The row's top piece: a wooden bar hung by two cords from a brass ring,
// seen a little from above.
QImage topLinear()
{
    constexpr int kWidth = 142, kHeight = 38;
    const double cx = kWidth / 2.0, ringY = 5.2;
    const double left = 1, right = kWidth - 1, barTop = 21, barBottom = kHeight - 1, faceTop = 24.5;
    const Colour light { 0.68, 0.46, 0.26 }, dark { 0.46, 0.28, 0.14 };
    return render(kWidth, kHeight, [=](double x, double y) -> std::optional<Colour> {
        if (auto c = ring(x, y, cx, ringY))
            return c;
        for (const double end : { left + 6, right - 6 }) {
            if (auto c = eye(x, y, end, 22.6))
                return c;
            if (auto c = cord(x, y, cx, ringY + 3.6, end, 22.6))
                return c;
        }
        const double in = insideRoundedRect(x, y, left, barTop, right, barBottom, 2.5);
        if (in < 0)
            return std::nullopt;
        Colour c = wood(x, y, light, dark);
        if (y < faceTop)
            c = c * 1.2; // the top face, towards the light
        else
            c = c * (1.02 - 0.3 * (y - faceTop) / (barBottom - faceTop));
        if (std::abs(y - faceTop) < 0.45)
            c = c * 1.18; // the front edge
        if (in < 0.7)
            c = c * 0.72;
        return c;
    });
}

// The circle's top piece: a rounded-square wooden plate seen a little from
// above, with its thickness showing, hung by four cords from a brass ring.
QImage topRoundSquare()
{
    constexpr int kWidth = 148, kHeight = 39;
    const double cx = kWidth / 2.0, cy = 25.5, a = 72.5, b = 7.5, thickness = 5.5, ringY = 5.2;
    const Colour light { 0.58, 0.36, 0.21 }, dark { 0.37, 0.21, 0.11 };
    // Half the face's height at x: the plate is a squircle, |x/a|^4 + |y/b|^4 <= 1.
    const auto half = [=](double x) {
        const double q = std::pow(std::abs(x - cx) / a, 4);
        return q >= 1 ? -1.0 : b * std::pow(1 - q, 0.25);
    };
    const std::array<std::array<double, 2>, 4> corners { { { cx - 50, 21.2 }, { cx + 50, 21.2 },
        { cx - 52, 29.6 }, { cx + 52, 29.6 } } };
    return render(kWidth, kHeight, [=](double x, double y) -> std::optional<Colour> {
        if (auto c = ring(x, y, cx, ringY))
            return c;
        for (const auto& corner : corners) {
            if (auto c = eye(x, y, corner[0], corner[1]))
                return c;
            if (auto c = cord(x, y, cx, ringY + 3.6, corner[0], corner[1]))
                return c;
        }
        const double h = half(x);
        if (h < 0)
            return std::nullopt;
        const double dx = (x - cx) / a;
        if (std::abs(y - cy) <= h) {
            // The face: grain running from back to front.
            const double depth = (y - cy) / b; // -1 back, 1 front
            Colour c = wood(y * 2.5, x * 0.7, light, dark) * (1.05 + 0.1 * (1 - depth) * 0.5 - 0.08 * dx);
            if (h - (y - cy) < 0.8 && depth > 0)
                c = c * 1.22; // the front edge catches the light
            if (h - std::abs(y - cy) < 0.5 && depth < 0)
                c = c * 0.8;
            return c;
        }
        if (y > cy + h && y <= cy + h + thickness) {
            // The side: end grain, turning from the light towards the right.
            const double down = (y - cy - h) / thickness;
            Colour c = wood(x * 0.6, y * 6, light, dark) * ((0.78 - 0.28 * dx) * (1 - 0.22 * down));
            if (cy + h + thickness - y < 0.7)
                c = c * 0.7;
            return c;
        }
        return std::nullopt;
    });
}

// The Audio Record window's record button: a glossy red dome set in a
// steel bezel, seen from the front and lit from the upper left, as a
// recorder's record key is drawn.
QImage recordButton()
{
    constexpr int kSize = 48;
    const double c = kSize / 2.0;
    constexpr double kBezel = 22.6, kGroove = 18.9, kDome = 18.1;
    const Colour steelLight { 0.86, 0.87, 0.89 }, steelDark { 0.36, 0.37, 0.40 };
    const Colour red { 0.82, 0.08, 0.06 }, deepRed { 0.36, 0.02, 0.02 };
    return render(kSize, kSize, [=](double x, double y) -> std::optional<Colour> {
        const double dx = x - c, dy = y - c, d = std::hypot(dx, dy);
        if (d > kBezel)
            return std::nullopt;
        // How much a point faces the light (1 up-left, -1 down-right).
        const double facing = d > 0 ? (-dx - dy) / (d * std::sqrt(2.0)) : 0;
        if (d > kGroove) {
            // The bezel: a rounded steel ring whose outer half turns away.
            const double across = (d - kGroove) / (kBezel - kGroove); // 0 inner, 1 outer
            Colour ring = mix(steelDark, steelLight, clamp01(0.5 + 0.45 * facing));
            ring = ring * (1.08 - 0.45 * std::pow(across, 3) + 0.06 * noise(d * 2.0, facing * 3.0));
            if (across > 0.9)
                ring = ring * 0.7; // its outer edge
            return ring;
        }
        if (d > kDome)
            return Colour { 0.08, 0.03, 0.03 }; // the groove the dome sits in
        // The dome: a flattened sphere, so its middle is evenly lit and its
        // edge darkens; a soft glow at its foot, as light passes through
        // the red; a sharp highlight up and left.
        const double nx = dx / kDome, ny = dy / kDome;
        const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
        const double lit = std::max(0.0, (-0.45 * nx - 0.55 * ny + 0.70 * nz));
        Colour dome = mix(deepRed, red, clamp01(0.25 + 0.85 * lit));
        const double glow = std::exp(-std::pow((ny - 0.62) / 0.22, 2)) * std::exp(-std::pow(nx / 0.55, 2));
        dome = dome + Colour { 0.22, 0.06, 0.03 } * glow;
        const double spot = std::exp(-(std::pow((nx + 0.33) / 0.28, 2) + std::pow((ny + 0.42) / 0.17, 2)));
        dome = mix(dome, Colour { 1.0, 0.92, 0.90 }, clamp01(0.85 * spot));
        return dome;
    });
}

bool save(const QImage& image, const std::filesystem::path& target, const char* format = "PNG")
{
    // Written beside the target and renamed, so an interrupted build never
    // leaves a truncated picture under the real name.
    const std::filesystem::path partial = target.string() + ".part";
    QImageWriter writer(QString::fromStdString(partial.string()), format);
    if (!writer.write(image)) {
        std::fprintf(stderr, "make-window-pictures: cannot write %s as %s: %s\n", partial.string().c_str(), format,
            qPrintable(writer.errorString()));
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(partial, target, ec);
    if (ec) {
        std::fprintf(stderr, "make-window-pictures: %s: %s\n", target.string().c_str(), ec.message().c_str());
        return false;
    }
    std::printf("%-28s %3d x %3d\n", target.filename().string().c_str(), image.width(), image.height());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-window-pictures OUTDIR\n");
        return 2;
    }
    const std::filesystem::path dir(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "make-window-pictures: %s: %s\n", dir.string().c_str(), ec.message().c_str());
        return 1;
    }
    bool ok = true;
    for (int i = 0; i < static_cast<int>(kTubeLengths.size()); ++i)
        ok = save(tube(i), dir / ("Chime tube " + std::to_string(i + 1) + ".png")) && ok;
    ok = save(topLinear(), dir / "Chime Top Linear.png") && ok;
    ok = save(topRoundSquare(), dir / "Chime Top Round Square.png") && ok;
    // TIFF needs Qt's image formats plugin (qt6-image-formats-plugins), as
    // the program does to read it.
    ok = save(recordButton(), dir / "Burn_Button.tif", "TIFF") && ok;
    return ok ? 0 : 1;
}
