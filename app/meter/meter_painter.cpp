#include "app/meter/meter_painter.h"

#include "app/meter/argb.h"
#include "app/meter/glow_sprite.h"
#include "app/meter/meter_colours.h"
#include "app/meter/meter_fonts.h"
#include "app/meter/wordmark.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pellora {
namespace {

using namespace panel_metrics;

QRectF toRect(const Box& box)
{
    return {box.x, box.y, box.width, box.height};
}

QColor colour(Argb argb)
{
    return QColor::fromRgba(argb);
}

// A hairline on the device pixel grid, so the divider stays one sharp line at any scale.
QRectF snappedToDevicePixels(const Box& box, double devicePixelRatio)
{
    const double x = std::round(box.x * devicePixelRatio) / devicePixelRatio;
    const double y = std::round(box.y * devicePixelRatio) / devicePixelRatio;
    const double width = std::max(1.0, std::round(box.width * devicePixelRatio)) / devicePixelRatio;
    const double height = std::max(1.0, std::round(box.height * devicePixelRatio)) / devicePixelRatio;
    return {x, y, width, height};
}

void paintPanel(QPainter& painter, const Box& panel, const PanelColours& colours)
{
    const QRectF outer = toRect(panel);
    QPainterPath outline;
    outline.addRoundedRect(outer, kCornerRadius, kCornerRadius);
    painter.fillPath(outline, colour(colours.background));

    // The border lies just inside the outer edge and follows the corners.
    const double halfBorder = kBorderWidth / 2;
    painter.setPen(QPen(colour(colours.border), kBorderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outer.adjusted(halfBorder, halfBorder, -halfBorder, -halfBorder),
                            kCornerRadius - halfBorder, kCornerRadius - halfBorder);
}

void paintDot(QPainter& painter, const Box& dot, Argb accent, double intensity, GlowSprite& glow)
{
    if (intensity > 0.5) {
        const QImage& sprite = glow.image(accent, painter.device()->devicePixelRatioF());
        const double side = GlowSprite::logicalSide();
        const QPointF centre(dot.x + dot.width / 2, dot.y + dot.height / 2);
        painter.drawImage(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), sprite);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour(withOpacity(accent, intensity)));
    painter.drawEllipse(toRect(dot));
}

void paintReadout(QPainter& painter, const ReadoutLayout& layout, const ReadoutFrame& readout, Argb accent,
                  const PanelColours& colours, const MeterFonts& fonts, GlowSprite& glow)
{
    paintDot(painter, layout.dot, accent, readout.dotIntensity, glow);
    painter.setFont(fonts.number);
    painter.setPen(colour(colours.number));
    painter.drawText(QPointF(layout.number.x, layout.baseline), readout.number);
    painter.setFont(fonts.unit);
    painter.setPen(colour(colours.unit));
    painter.drawText(QPointF(layout.unit.x, layout.baseline), readout.unit);
}

} // namespace

void paintFilledLabel(QPainter& painter, const Box& box, const QString& label, const QFont& font, double fill,
                      unsigned accent, unsigned empty)
{
    // The edge sits at fill across the label's layout box; clipping the two halves keeps it hard.
    constexpr double kFar = 1e6;
    const double edge = box.x + box.width * fill;
    const QPointF baseline(box.x, box.y + QFontMetricsF(font).ascent());
    painter.save();
    painter.setFont(font);
    if (fill > 0) {
        painter.setClipRect(QRectF(QPointF(-kFar, -kFar), QPointF(edge, kFar)));
        painter.setPen(colour(accent));
        painter.drawText(baseline, label);
    }
    if (fill < 1) {
        painter.setClipRect(QRectF(QPointF(edge, -kFar), QPointF(kFar, kFar)));
        painter.setPen(colour(empty));
        painter.drawText(baseline, label);
    }
    painter.restore();
}

void paintMeter(QPainter& painter, const MeterFrame& frame, const MeterFonts& fonts, const MeterSprites& sprites)
{
    const PanelColours colours = panelColours(frame.dark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    paintPanel(painter, frame.layout.panel, colours);
    paintReadout(painter, frame.layout.download, frame.download, kDownloadAccent, colours, fonts, sprites.download);
    painter.fillRect(snappedToDevicePixels(frame.layout.divider, painter.device()->devicePixelRatioF()),
                     colour(colours.divider));
    paintReadout(painter, frame.layout.upload, frame.upload, kUploadAccent, colours, fonts, sprites.upload);

    // Label pixels are white, so multiplying them by the mask leaves the mask colour.
    paintFilledLabel(painter, frame.layout.wordmarkFirst, kWordmarkFirst, fonts.label, frame.downloadFill,
                     kDownloadWordmarkAccent, colours.wordmarkEmpty);
    paintFilledLabel(painter, frame.layout.wordmarkSecond, kWordmarkSecond, fonts.label, frame.uploadFill,
                     kUploadWordmarkAccent, colours.wordmarkEmpty);
}

} // namespace pellora
