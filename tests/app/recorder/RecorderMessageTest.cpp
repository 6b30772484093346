// What the recorder takes from a station's message and what it refuses, as a table: every
// refusal names its reason and keeps nothing of the message.
#include "RecorderMessage.h"
#include "PlantMessages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {
// The valid payload that the refusal cases start from. It is built with PartMessage rather than
// written by hand, so reading it back in the first test also checks that writer and reader agree
// on the format.
QByteArray GoodPart() {
    SInspectedPart p;
    p.nTimeMs = 1797000000000;
    p.strProduct = "616405_001";
    p.strOperator = "op1";
    p.bPartOk = false;
    // The camera index becomes the bit number in the record: cameras 0 and 2 inspected give 0b101.
    // Only camera 0 is set not ok, so the ok mask is 0b110, with the bit of the uninspected camera
    // 1 still set.
    p.bCameraInspected[0] = p.bCameraInspected[2] = true;
    p.bCameraOk[0] = false;
    // An item with a lower limit of 4.9 and no upper one: the 0 in the upper place has no meaning
    // while its flag is false. The verdict kTooLarge comes back as the number 2.
    p.items.push_back({3, "头径尺寸", 0, 5.31, true, false, 4.9, 0, EItemVerdict::kTooLarge, ""});
    return QByteArray::fromStdString(PartMessage({"line-1", 1796000000000, 42, 1797000000005}, p));
}

// Gives the payload back with one top-level key replaced, or removed when the value is undefined.
// Going through a parsed object keeps the result valid JSON, so a refusal comes from the changed
// field and not from broken syntax.
QByteArray Changed(const QByteArray& payload, const char* key, const QJsonValue& value) {
    QJsonObject o = QJsonDocument::fromJson(payload).object();
    if (value.isUndefined())
        o.remove(QLatin1String(key));
    else
        o[QLatin1String(key)] = value;
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The same for one key of the first item in the good part.
QByteArray ChangedItem(const char* key, const QJsonValue& value) {
    QJsonObject o = QJsonDocument::fromJson(GoodPart()).object();
    QJsonArray items = o["items"].toArray();
    QJsonObject item = items[0].toObject();
    item[QLatin1String(key)] = value;
    // toArray and toObject return copies, so the item has to go back into the array and the array
    // into the object. Without both steps the payload would come out unchanged.
    items[0] = item;
    o["items"] = items;
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}
} // namespace

TEST(RecorderMessage, AGoodPartIsReadWithItsKeyVerdictsAndItems) {
    const SRecord r = ReadStationMessage("torvane/line-1/part", GoodPart(), false);
    // Stops here on a refusal, since the fields below mean nothing then, and prints the reason the
    // reader gave.
    ASSERT_EQ(r.eKind, ERecordKind::kPart) << r.strRefusal.toStdString();
    EXPECT_EQ(r.strStation, "line-1");
    EXPECT_EQ(r.part.nRun, 1796000000000);
    EXPECT_EQ(r.part.nSeq, 42);
    EXPECT_EQ(r.part.nPartTimeMs, 1797000000000);
    EXPECT_FALSE(r.part.bOk);
    EXPECT_EQ(r.part.nCamerasInspected, 0b101);
    EXPECT_EQ(r.part.nCamerasOk, 0b110);
    ASSERT_EQ(r.part.items.size(), 1u);
    EXPECT_EQ(r.part.items[0].nItemNo, 3);
    EXPECT_EQ(r.part.items[0].nVerdict, 2);
    EXPECT_TRUE(r.part.items[0].bHasLo);
    EXPECT_FALSE(r.part.items[0].bHasHi);
    EXPECT_DOUBLE_EQ(r.part.items[0].dValue, 5.31);
    EXPECT_EQ(r.part.items[0].strName, QString::fromUtf8("头径尺寸"));
}

TEST(RecorderMessage, EventsAndStatusOfTheDocumentedShapeAreRead) {
    STeachSave save{1797000000000, "op1", "regions", {{"Prod/p/ROI.ini", "R1", "Left", "1", "2"}}};
    const SRecord teach = ReadStationMessage(
        "torvane/line-1/event",
        QByteArray::fromStdString(TeachSavedMessage({"line-1", 1, 7, 1797000000000}, save)), false);
    ASSERT_EQ(teach.eKind, ERecordKind::kEvent) << teach.strRefusal.toStdString();
    EXPECT_EQ(teach.event.strKind, "teach_saved");
    EXPECT_EQ(teach.event.details["changes"].toArray().size(), 1);
    const SRecord offline = ReadStationMessage(
        "torvane/line-1/status", QByteArray::fromStdString(OfflineMessage("line-1")), false);
    ASSERT_EQ(offline.eKind, ERecordKind::kStatus) << offline.strRefusal.toStdString();
    EXPECT_FALSE(offline.status.bOnline);
}

struct SRefusedCase {
    const char* name;
    QByteArray topic;
    QByteArray payload;
    // True stands for a message whose content the receiver did not keep. The payload is then
    // empty, so the size can't be judged from it.
    bool oversized;
    const char* reason;
};

TEST(RecorderMessage, BadOrHostileMessagesAreRefusedWithTheirReason) {
    const QByteArray good = GoodPart();
    // Several cases also fix the order of the checks. The station of 65 characters differs from
    // the payload's too, yet bad_station_id must win over station_mismatch. The SQL id stands in
    // both topic and payload, so a mismatch can't be what refuses it. An empty oversized payload
    // and one of spaces are no JSON either, yet both must report too_large.
    const SRefusedCase cases[] = {
        {"cut JSON", "torvane/line-1/part", good.left(good.size() / 2), false, "bad_json"},
        {"an array", "torvane/line-1/part", "[1,2]", false, "bad_json"},
        {"seq as text", "torvane/line-1/part", Changed(good, "seq", "42"), false, "wrong_type"},
        {"seq zero", "torvane/line-1/part", Changed(good, "seq", 0), false, "out_of_range"},
        {"seq a fraction", "torvane/line-1/part", Changed(good, "seq", 4.5), false, "out_of_range"},
        {"ok missing", "torvane/line-1/part", Changed(good, "ok", QJsonValue::Undefined), false,
         "wrong_type"},
        {"part time in 1970", "torvane/line-1/part", Changed(good, "part_time_ms", 5), false,
         "out_of_range"},
        {"cameras not three", "torvane/line-1/part", Changed(good, "cameras", QJsonArray{}), false,
         "wrong_type"},
        {"unknown verdict", "torvane/line-1/part", ChangedItem("verdict", "maybe"), false,
         "out_of_range"},
        {"value as text", "torvane/line-1/part", ChangedItem("value", "5.0"), false, "wrong_type"},
        {"NUL in a name", "torvane/line-1/part", ChangedItem("name", QString::fromUtf8("a\0b", 3)),
         false, "bad_text"},
        {"another version", "torvane/line-1/part", Changed(good, "v", 2), false, "unknown_version"},
        {"payload of another station", "torvane/line-2/part", good, false, "station_mismatch"},
        {"SQL as the station id", "torvane/x';DROP TABLE parts;--/part",
         Changed(good, "station", "x';DROP TABLE parts;--"), false, "bad_station_id"},
        {"a station id of 65 characters", "torvane/" + QByteArray(65, 'a') + "/part", good, false,
         "bad_station_id"},
        {"an unknown topic", "torvane/line-1/command", good, false, "bad_topic"},
        {"a deeper topic", "torvane/line-1/part/x", good, false, "bad_topic"},
        {"10 MB, not kept by the receiver", "torvane/line-1/part", QByteArray(), true, "too_large"},
        {"just over the limit", "torvane/line-1/part", QByteArray(kMaxPayloadBytes + 1, ' '), false,
         "too_large"},
    };
    for (const SRefusedCase& c : cases) {
        const SRecord r = ReadStationMessage(c.topic, c.payload, c.oversized);
        // EXPECT rather than ASSERT, so one failing case doesn't hide those after it; the case's
        // name tells them apart.
        EXPECT_EQ(r.eKind, ERecordKind::kRefused) << c.name;
        EXPECT_EQ(r.strRefusal.toStdString(), c.reason) << c.name;
    }
}

TEST(RecorderMessage, StationIdsArePlainNames) {
    // Plain is wider than ASCII letters: hyphen, underscore, dot, colon and Chinese characters
    // pass.
    for (const char* id : {"line-1", "Hall_2.station:3", "工位7"})
        EXPECT_TRUE(IsPlainStationId(QString::fromUtf8(id))) << id;
    // The empty id is refused, as are a space, quotes, a semicolon, a backslash and brackets.
    for (const char* id : {"", "a b", "a'b", "a;b", "a\"b", "a\\b", "a(b)"})
        EXPECT_FALSE(IsPlainStationId(QString::fromUtf8(id))) << id;
}
