// The payloads the station builds, each against its schema in docs/plant-messages.md, and the
// validator itself refusing what breaks a schema (so a pass means something).
#include "PlantMessages.h"
#include "JsonSchemaLite.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {
// Builds a part whose three items cover the shapes a message must carry: a value with both limits
// that passes, a value that is NaN with only an upper limit, and an item that failed with a
// reason. The tests index into this order, so a new item belongs at the end.
SInspectedPart SamplePart() {
    SInspectedPart p;
    p.nTimeMs = 1797000000123;
    p.strProduct = "616405_001";
    p.strOperator = "张三";
    p.strTrigger = "input:2";
    p.nFrame[0] = 41;
    p.nPartNumber[0] = 7;
    p.bCameraInspected[0] = p.bCameraInspected[1] = true;
    // Only the second camera fails; the test below reads this back as the "ok" of entry 1 in
    // "cameras".
    p.bCameraOk[1] = false;
    p.dInspectMs = 4.25;
    SInspectedItem size{1, "头径尺寸", 0, 5.02, true, true, 4.9, 5.1, EItemVerdict::kPass, ""};
    // The two flags before the limits say which limits exist. Here the lower one is absent, so its
    // 0 must come out as null and not as a real limit of 0, while 20 stays in force.
    SInspectedItem nan{2,
                       "长度",
                       1,
                       std::numeric_limits<double>::quiet_NaN(),
                       false,
                       true,
                       0,
                       20,
                       EItemVerdict::kTooLarge,
                       ""};
    // The stored value is 0, which would pass for a measurement; with an error verdict the message
    // has to give null and the reason instead.
    SInspectedItem error{3, "槽深", 1, 0, false, false, 0, 0, EItemVerdict::kError, "no edge"};
    p.items = {size, nan, error};
    return p;
}

// Shared by the part and event messages; its 12 comes back as "seq" in the test of the part's
// fields.
const SPlantStamp kStamp{"line-1", 1797000000000, 12, 1797000000500};

// Text that does not parse gives an empty object, so a broken payload shows up as failed
// expectations on the fields and not as a crash.
QJsonObject Parse(const std::string& s) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(s)).object();
}
} // namespace

TEST(PlantMessages, EveryMessageTheStationBuildsMatchesItsSchema) {
    // One camera is live and one has no signal, and one text field is empty, so the status schema
    // is tried on more than the good case.
    SPlantStatus status{"2.00", "zh", "616405_001",
                        "",     true, {{"CCD1", "live", 9.8}, {"CCD2", "no_signal", 0}}};
    STeachSave save{1797000000000,
                    "admin",
                    "teach page 0",
                    {{"Prod/616405_001/ROI.ini", "C0", "X", "", "120"}}};
    // The kind picks the schema and is not the event's own name: both the online and the offline
    // message go against "status", and a default part with no items must satisfy "part" as well as
    // the full one.
    const struct {
        const char* kind;
        std::string payload;
    } cases[] = {
        {"status", StatusMessage("line-1", 1797000000000, status)},
        {"status", OfflineMessage("line-1")},
        {"part", PartMessage(kStamp, SamplePart())},
        {"part", PartMessage(kStamp, SInspectedPart{})},
        {"event", EventMessage(kStamp, "target_lock")},
        {"event", EventMessage(kStamp, "login", {{"operator", "admin"}})},
        {"event",
         EventMessage(kStamp, "camera_lost", {{"camera", "CCD2"}, {"state", "no_signal"}})},
        {"event",
         EventMessage(kStamp, "io_link", {{"module", "10.0.0.9:502:1"}, {"state", "lost"}})},
        {"event",
         EventMessage(kStamp, "plc_link", {{"client", "10.0.0.5"}, {"state", "connected"}})},
        {"event", TeachSavedMessage(kStamp, save)},
    };
    for (const auto& c : cases) {
        // The validator returns a list of errors, empty for a pass; joined, it tells the reader of
        // a failure which rule the payload broke.
        const QStringList errors =
            ValidatePlantMessage(c.kind, QByteArray::fromStdString(c.payload));
        EXPECT_TRUE(errors.isEmpty()) << c.payload << "\n" << errors.join('\n').toStdString();
    }
}

TEST(PlantMessages, PartCarriesVerdictsLimitsAndNullForWhatWasNotMeasured) {
    const QJsonObject o = Parse(PartMessage(kStamp, SamplePart()));
    EXPECT_EQ(o["v"].toInt(), 1);
    EXPECT_EQ(o["seq"].toInt(), 12);
    EXPECT_EQ(o["operator"].toString(), QString::fromUtf8("张三"));
    const QJsonArray items = o["items"].toArray();
    // Stops the test here on a wrong count, since the lines below index items 0 to 2.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].toObject()["name"].toString(), QString::fromUtf8("头径尺寸"));
    EXPECT_DOUBLE_EQ(items[0].toObject()["max"].toDouble(), 5.1);
    EXPECT_TRUE(items[1].toObject()["value"].isNull()); // NaN is not JSON
    EXPECT_TRUE(items[1].toObject()["min"].isNull());   // no lower limit
    EXPECT_EQ(items[1].toObject()["verdict"].toString(), "too_large");
    EXPECT_TRUE(items[2].toObject()["value"].isNull());
    EXPECT_EQ(items[2].toObject()["reason"].toString(), "no edge");
    EXPECT_FALSE(o["cameras"].toArray()[1].toObject()["ok"].toBool());
}

TEST(PlantMessages, ValidatorRefusesWhatBreaksTheSchema) {
    QJsonObject good = Parse(PartMessage(kStamp, SamplePart()));
    // The unspoiled message has to pass first; otherwise the refusals below could come from
    // something else than the one change each case makes.
    ASSERT_TRUE(ValidatePlantMessage("part", QJsonDocument(good).toJson()).isEmpty());
    const struct {
        const char* what;
        std::function<void(QJsonObject&)> spoil;
    } cases[] = {
        {"missing verdict", [](QJsonObject& o) { o.remove("ok"); }},
        {"unknown field", [](QJsonObject& o) { o["extra"] = 1; }},
        {"wrong version", [](QJsonObject& o) { o["v"] = 2; }},
        {"fraction where an integer belongs", [](QJsonObject& o) { o["seq"] = 1.5; }},
        {"item verdict outside the list",
         [](QJsonObject& o) {
             // Qt hands out JSON arrays and objects as values, so the changed item goes back into
             // the array and the array back into the message. Without both steps the message would
             // stay valid and the case would fail.
             QJsonArray items = o["items"].toArray();
             QJsonObject i = items[0].toObject();
             i["verdict"] = "maybe";
             items[0] = i;
             o["items"] = items;
         }},
        {"three frames",
         [](QJsonObject& o) {
             o["frames"] = QJsonArray{1, 2, 3};
         }},
    };
    for (const auto& c : cases) {
        // Each case spoils a fresh copy, so one break cannot hide behind an earlier one.
        QJsonObject o = good;
        c.spoil(o);
        EXPECT_FALSE(ValidatePlantMessage("part", QJsonDocument(o).toJson()).isEmpty()) << c.what;
    }
    // The envelope is filled in and the details are an empty object; it is the kind "dance" that
    // has to be refused.
    EXPECT_FALSE(
        ValidatePlantMessage(
            "event",
            R"({"v":1,"station":"a","time_ms":1,"run":1,"seq":1,"kind":"dance","details":{}})")
            .isEmpty());
    EXPECT_FALSE(
        ValidatePlantMessage("status", R"({"v":1,"station":"a","online":true})").isEmpty());
}
