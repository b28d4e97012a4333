#include "widgets/ChartTimeOfDay.h"

#include <qcustomplot.h>

#include <cmath>

#include "widgets/Chart.h"

namespace kelvarn {

namespace {

class Ticker : public QCPAxisTicker {
public:
    Ticker(const QDateTime& start, double msPerUnit) : start_(start), msPerUnit_(msPerUnit) {}

protected:
    QString getTickLabel(double tick, const QLocale&, QChar, int) override {
        return start_.addMSecs(qint64(std::llround(tick * msPerUnit_)))
            .toString(QStringLiteral("HH:mm:ss"));
    }

private:
    QDateTime start_;
    double msPerUnit_;
};

}  // namespace

QString TimeOfDayAxisTitle() {
    return QStringLiteral("Uhrzeit");
}

QSharedPointer<QCPAxisTicker> TimeOfDayTicker(const QDateTime& start, double msPerUnit) {
    return QSharedPointer<QCPAxisTicker>(new Ticker(start, msPerUnit));
}

std::vector<QCPAbstractItem*> ShadeMarkers(TChart& chart,
                                           const std::vector<ProtocolMarker>& markers,
                                           double unitSeconds) {
    std::vector<QCPAbstractItem*> items;
    const double toUnit = 1.0 / unitSeconds;
    for (const ProtocolMarker& mk : markers) {
        if (mk.measurement != 1) continue;
        auto* rect = new QCPItemRect(&chart);
        rect->topLeft->setTypeX(QCPItemPosition::ptPlotCoords);
        rect->topLeft->setTypeY(QCPItemPosition::ptAxisRectRatio);
        rect->bottomRight->setTypeX(QCPItemPosition::ptPlotCoords);
        rect->bottomRight->setTypeY(QCPItemPosition::ptAxisRectRatio);
        rect->topLeft->setCoords(mk.fromS * toUnit, 0);
        rect->bottomRight->setCoords(mk.toS * toUnit, 1);
        const bool left = mk.kind == MarkerKind::kFremdgeraeusch;
        rect->setPen(left ? Qt::NoPen : QPen(QColor(0, 120, 0), 1, Qt::DashLine));
        rect->setBrush(left ? QColor(120, 120, 120, 70) : QColor(0, 160, 0, 25));
        items.push_back(rect);
        if (!left && !mk.text.isEmpty()) {
            auto* label = new QCPItemText(&chart);
            label->position->setTypeX(QCPItemPosition::ptPlotCoords);
            label->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
            label->position->setCoords((mk.fromS + mk.toS) / 2 * toUnit, 0.02);
            label->setPositionAlignment(Qt::AlignHCenter | Qt::AlignTop);
            label->setText(mk.text);
            label->setColor(QColor(0, 100, 0));
            items.push_back(label);
        }
    }
    return items;
}

}  // namespace kelvarn
