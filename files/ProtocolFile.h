#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "data/MeasurementRecord.h"
#include "data/Protocol.h"
#include "files/CommandResult.h"

namespace kelvarn {

// The protocol file ".KVP" beside a measurement file: JSON in UTF-8, a public format that
// scripts read and write:
//   {"format": "kelvarn-protocol", "version": 1,
//    "measurements": [{"measurement": 1, "start": "2026-06-10T21:37:12+02:00",
//                      "start_source": "eingegeben"}],
//    "site": "...", "operator": "...", "instrument": "...", "purpose": "...", "weather": "...",
//    "record": {"file": "MESS1.DBA", "sha256": "..."},
//    "calibration": {"reference_db": 94.0, "before_db": 94.1, "after_db": 93.9},
//    "markers": [{"measurement": 1, "from_s": 120.0, "to_s": 300.0, "kind": "fremdgeraeusch",
//                 "text": "Lkw"}],
//    "ta_laerm": {...}, "workplace": {...}}
// start_source one of pc_start, zeitstart, geschaetzt, eingegeben (absent: unknown); kind one
// of fremdgeraeusch, ereignis; a missing text is empty; numbers in C notation; times in ISO
// 8601 with their UTC offset, in the years 1970 to 2199 and at most 366 days apart. "record"
// names the measurement file and the SHA-256 of the record the protocol was saved with; a file
// without it (written before) belongs to the record beside it. A name that stands twice in one
// object makes the file unreadable. The assessment inputs "ta_laerm" and "workplace" are optional
// (files/AssessmentInputsFile.h); one that cannot be read does not make the protocol
// unreadable, it is kept in unreadInputs with its problem. Keys this program does not know are
// kept, at the top and inside the objects, and written again.

// No protocol comes near this size; a larger file is refused unread, and none larger is
// written, so that every protocol saved opens again.
constexpr qint64 kMaxProtocolBytes = 16 * 1024 * 1024;

// Why a protocol file of bytes bytes is refused, for reading and writing alike ("die Datei ist
// größer als 16 MB"); empty when it is within the limit.
QString ProtocolSizeProblem(qint64 bytes);

// What the protocol is checked against: the measurements of its record and their lengths.
struct ProtocolShape {
    std::vector<double> seconds;  // one per measurement: its length [s]

    int Measurements() const { return int(seconds.size()); }
};

// The measurements the evaluation reads of rec, each with its full length (points times
// interval, trailing zero run included: a marker may lie there).
ProtocolShape ShapeOf(const MeasurementRecord& rec);

// What keeps a marker from lying in the record of shape: a measurement it has not, a range
// that is empty or reversed, or one outside the measurement ("von 300 s ist nicht kleiner als
// bis 120 s"); empty when it lies in it. Opening a protocol and every edit check by it.
QString MarkerRangeProblem(const ProtocolMarker& mk, const ProtocolShape& shape);

// The protocol file of a measurement file: named as its remarks file, with "KVP" in place of
// "RMK" ("MESS1.DBA" -> "MESS1.KVP"); a name without a point gets ".KVP" added ("messung" ->
// "messung.KVP"), so that no two such files share one.
QString ProtocolFileName(const QString& measurementPath);

// The owner a save records: the name of the measurement file at measurementPath without its
// folder (as shown) and the SHA-256 of rec's bytes.
ProtocolOwner OwnerOf(const QString& measurementPath, const MeasurementRecord& rec);

// Why a protocol of owner stored does not belong to the measurement file at measurementPath
// holding rec: its record's bytes differ, or it names another file that is there beside it
// (as "m.DBA" beside "m.dba", whose protocols would both be "m.KVP"). Renamed together with its
// protocol, a file keeps it. Empty when it belongs, and for a protocol without an owner.
QString OwnerProblem(const ProtocolOwner& stored, const QString& measurementPath,
                     const MeasurementRecord& rec);

// The part of OwnerProblem that a save checks before it writes a protocol for the file at
// measurementPath over the one there: whether that one names another file beside it.
QString SharedProtocolProblem(const ProtocolOwner& stored, const QString& measurementPath);

// The owner stored in the protocol file at protocolPath; empty when there is none, no file or
// no readable one.
ProtocolOwner StoredOwner(const QString& protocolPath);

// Reads a protocol from the bytes of its file. On failure the message names the problem
// ("Marke 2: von 300 s ist nicht kleiner als bis 120 s", ...) and out keeps what it held.
CommandResult ParseProtocol(const QByteArray& json, const ProtocolShape& shape,
                            MeasurementProtocol& out);

// The protocol as the bytes of its file; ParseProtocol reads them back to the same protocol.
QByteArray WriteProtocol(const MeasurementProtocol& p);

// How reading the protocol file of an opened measurement went.
struct ProtocolLoad {
    enum State {
        kMissing,     // no file: an empty protocol
        kRead,        // read and sound
        kUnreadable,  // there, but it could not be read or its content is bad
    };
    State state = kMissing;
    // For kUnreadable: "Das Protokoll "<path>" kann nicht gelesen werden: <problem>", or
    // "Das Protokoll "<path>" gehört nicht zu "<file>": ..." for one of another record.
    QString message;
    // The file's bytes as read (up to the size limit and one byte more); empty for kMissing.
    // A save compares them with the file then, so that a change made meanwhile by another
    // program is not overwritten unseen.
    QByteArray bytes;
};

// Reads the protocol file at path, checked against shape. out becomes the file's protocol, an
// empty one when there is no file, and is left as it was when the file is unreadable.
ProtocolLoad ReadProtocolFile(const QString& path, const ProtocolShape& shape,
                              MeasurementProtocol& out);

}  // namespace kelvarn
