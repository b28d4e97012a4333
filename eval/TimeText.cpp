#include "eval/TimeText.h"

#include <cmath>

#include "eval/AssessmentText.h"

namespace kelvarn {

namespace {

// Tenths of a second, rounded, so that 7185,395538 s reads 1:59:45,4 and 9,99 s reads 0:00:10.
int64_t Tenths(double seconds) {
    return int64_t(std::llround(seconds * 10));
}

QDateTime At(const QDateTime& start, double offsetS) {
    return start.addMSecs(Tenths(offsetS) * 100);
}

QString TimeOfDay(const QDateTime& t, const NumberFormat& fmt) {
    QString s = t.toString(QStringLiteral("HH:mm:ss"));
    const int tenths = t.time().msec() / 100;
    if (tenths) s += fmt.DecimalPoint() + QString::number(tenths);
    return s;
}

QString DateAndTime(const QDateTime& t, const NumberFormat& fmt) {
    return t.toString(QStringLiteral("dd.MM.yyyy ")) + TimeOfDay(t, fmt);
}

}  // namespace

QString OffsetText(const QDateTime& t) {
    const int o = t.offsetFromUtc();
    const int a = std::abs(o) / 60;
    return (o < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
           QStringLiteral("%1:%2")
               .arg(a / 60, 2, 10, QLatin1Char('0'))
               .arg(a % 60, 2, 10, QLatin1Char('0'));
}

QString DurationText(double seconds, const NumberFormat& fmt) {
    const bool negative = seconds < 0;
    const int64_t t = Tenths(std::abs(seconds));
    const int64_t whole = t / 10;
    QString s = QStringLiteral("%1%2:%3:%4")
                    .arg(negative ? QStringLiteral("-") : QString())
                    .arg(whole / 3600)
                    .arg(int(whole / 60 % 60), 2, 10, QLatin1Char('0'))
                    .arg(int(whole % 60), 2, 10, QLatin1Char('0'));
    if (t % 10) s += fmt.DecimalPoint() + QString::number(t % 10);
    return s;
}

QString ClockText(const QDateTime& start, double offsetS, const NumberFormat& fmt) {
    const QDateTime t = At(start, offsetS);
    return DateAndTime(t, fmt) + u' ' + OffsetText(t);
}

QString ClockSpanText(const QDateTime& start, double fromS, double toS, const NumberFormat& fmt) {
    const QDateTime from = At(start, fromS);
    const QDateTime to = At(start, toS);
    if (from.date() == to.date() && from.offsetFromUtc() == to.offsetFromUtc())
        return DateAndTime(from, fmt) + QStringLiteral(" bis ") + TimeOfDay(to, fmt) + u' ' +
               OffsetText(to);
    return DateAndTime(from, fmt) + u' ' + OffsetText(from) + QStringLiteral(" bis ") +
           DateAndTime(to, fmt) + u' ' + OffsetText(to);
}

QString RangeTimeText(const MeasurementRange& r, const MeasurementLevel* m,
                      const NumberFormat& fmt) {
    if (!m || !m->start.isValid() || !m->end.isValid()) return RangeText(r, fmt);
    const double length = double(m->start.msecsTo(m->end)) / 1000.0;
    return QStringLiteral("Messung %1, ").arg(r.measurement) +
           ClockSpanText(m->start, r.fromS.value_or(0.0), r.toS.value_or(length), fmt);
}

const MeasurementLevel* MeasurementOf(const Assessment& a, int number) {
    for (const MeasurementLevel& m : a.measurements)
        if (m.number == number) return &m;
    return nullptr;
}

}  // namespace kelvarn
