#include "data/Protocol.h"

#include <algorithm>
#include <cmath>

namespace kelvarn {

namespace {

struct SourceName {
    StartSource source;
    const char* key;
    const char* caption;
};

const SourceName kSources[] = {
    {StartSource::kPcStart, "pc_start", "PC-Start"},
    {StartSource::kZeitstart, "zeitstart", "Zeitstart"},
    {StartSource::kGeschaetzt, "geschaetzt", "geschätzt"},
    {StartSource::kEingegeben, "eingegeben", "eingegeben"},
};

}  // namespace

QString StartSourceKey(StartSource s) {
    for (const SourceName& n : kSources)
        if (n.source == s) return QString::fromLatin1(n.key);
    return {};
}

std::optional<StartSource> StartSourceFromKey(const QString& key) {
    for (const SourceName& n : kSources)
        if (key == QLatin1String(n.key)) return n.source;
    return std::nullopt;
}

QString StartSourceCaption(StartSource s) {
    for (const SourceName& n : kSources)
        if (n.source == s) return QString::fromUtf8(n.caption);
    return {};
}

QString IsoTime(const QDateTime& t) {
    if (!t.isValid()) return {};
    const QDateTime shown =
        t.offsetFromUtc() % 60 != 0 ? t.toUTC() : t.toOffsetFromUtc(t.offsetFromUtc());
    return shown.toString(shown.time().msec() != 0 ? Qt::ISODateWithMs : Qt::ISODate);
}

QString StartsBoundProblem(const std::vector<ProtocolStart>& starts) {
    const ProtocolStart* earliest = nullptr;
    for (const ProtocolStart& s : starts) {
        if (!s.start.isValid()) continue;
        const int year = s.start.date().year();
        if (year < kFirstStartYear || year > kLastStartYear)
            return QStringLiteral("Messung %1: Beginn %2 liegt nicht in den Jahren %3 bis %4")
                .arg(s.measurement)
                .arg(s.start.toString(Qt::ISODate))
                .arg(kFirstStartYear)
                .arg(kLastStartYear);
        if (!earliest || s.start < earliest->start) earliest = &s;
    }
    if (!earliest) return {};
    for (const ProtocolStart& s : starts)
        if (s.start.isValid() &&
            earliest->start.secsTo(s.start) > qint64(kMaxStartSpreadDays) * 86400)
            return QStringLiteral(
                       "Messung %1: Beginn %2 liegt mehr als %3 Tage von dem der "
                       "Messung %4 entfernt")
                .arg(s.measurement)
                .arg(s.start.toString(Qt::ISODate))
                .arg(kMaxStartSpreadDays)
                .arg(earliest->measurement);
    return {};
}

QString MarkerKindKey(MarkerKind k) {
    return k == MarkerKind::kEreignis ? QStringLiteral("ereignis")
                                      : QStringLiteral("fremdgeraeusch");
}

std::optional<MarkerKind> MarkerKindFromKey(const QString& key) {
    if (key == QLatin1String("fremdgeraeusch")) return MarkerKind::kFremdgeraeusch;
    if (key == QLatin1String("ereignis")) return MarkerKind::kEreignis;
    return std::nullopt;
}

QString MarkerKindCaption(MarkerKind k) {
    return k == MarkerKind::kEreignis ? QStringLiteral("Ereignis")
                                      : QStringLiteral("Fremdgeräusch");
}

QString StartText(const ProtocolStart& s) {
    if (!s.start.isValid()) return {};
    const QString text = s.start.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    return s.source == StartSource::kGeschaetzt ? QStringLiteral("spätestens ") + text : text;
}

std::optional<double> CalibrationDrift(const ProtocolCalibration& c) {
    if (!c.beforeDb || !c.afterDb) return std::nullopt;
    return *c.afterDb - *c.beforeDb;
}

bool CalibrationDriftFlagged(const ProtocolCalibration& c) {
    const std::optional<double> d = CalibrationDrift(c);
    if (!d) return false;
    // In tenths of a dB: 93,6 after 94,1 is a drift of exactly 0,5 dB, which the binary
    // difference (-0.50000000000001) would otherwise flag.
    return std::abs(std::round(*d * 10.0)) > std::round(kCalibrationTolerance * 10.0);
}

const ProtocolStart* MeasurementProtocol::StartOf(int m) const {
    for (const ProtocolStart& s : starts)
        if (s.measurement == m) return &s;
    return nullptr;
}

namespace {

// ISO 8601 gives offsets in whole minutes; an instant whose zone had an offset of seconds
// (Monrovia until 1972) is kept in UTC, so that it is written and read back exactly.
QDateTime Writable(const QDateTime& t) {
    return t.isValid() && t.offsetFromUtc() % 60 != 0 ? t.toUTC() : t;
}

}  // namespace

void MeasurementProtocol::SetStart(int m, const QDateTime& given, StartSource source) {
    const QDateTime start = Writable(given);
    for (ProtocolStart& s : starts) {
        if (s.measurement == m) {
            s.start = start;
            s.source = source;
            return;
        }
    }
    ProtocolStart s;
    s.measurement = m;
    s.start = start;
    s.source = source;
    const auto at = std::find_if(starts.begin(), starts.end(),
                                 [m](const ProtocolStart& x) { return x.measurement > m; });
    starts.insert(at, s);
}

void MeasurementProtocol::DropUnread(const char* key) {
    std::erase_if(unreadInputs,
                  [key](const UnreadInput& u) { return u.key == QLatin1String(key); });
}

}  // namespace kelvarn
