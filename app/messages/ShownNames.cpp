/*
 * Turns the words the station stores, item names and inspection reasons, into text for the
 * operator by looking them up in two constant tables. A stored word is matched by its exact
 * content; the row found supplies an English source text, which Qt translates at the moment of the
 * call. Reasons go through one shared search, so the full text, the teaching hint and the region
 * name come from the same row. A word without a row is shown as stored, while its hint and region
 * stay empty. The functions change no shared state and need no order of calls.
 */
#include "ShownNames.h"

#include "InspectReasons.h"

#include <QCoreApplication>

#include <iterator>

namespace {

// One row pairs a stored name with its English source text. QT_TRANSLATE_NOOP only marks that text
// for the translation tools and leaves the literal as it is, so the table can be constexpr and
// exist before a translator is installed.
struct SShownItem {
    const char* stored;
    // Also the key Qt looks the translation up by: after a change here the old translation no
    // longer matches, and the English text shows until the translation files follow.
    const char* shown;
};

// The fifteen items' stored names, in table order.
constexpr SShownItem kItems[] = {
    {"头径尺寸", QT_TRANSLATE_NOOP("ItemName", "Head diameter")},
    {"电镀", QT_TRANSLATE_NOOP("ItemName", "Plating")},
    {"真圆度", QT_TRANSLATE_NOOP("ItemName", "Out of round")},
    {"表面检查1", QT_TRANSLATE_NOOP("ItemName", "Surface check 1")},
    {"表面检查2", QT_TRANSLATE_NOOP("ItemName", "Surface check 2")},
    {"针孔同心", QT_TRANSLATE_NOOP("ItemName", "Recess centring")},
    {"断针", QT_TRANSLATE_NOOP("ItemName", "Broken pin")},
    {"塞孔", QT_TRANSLATE_NOOP("ItemName", "Plugged recess")},
    {"头高", QT_TRANSLATE_NOOP("ItemName", "Head height")},
    {"头宽", QT_TRANSLATE_NOOP("ItemName", "Head width")},
    {"头下长", QT_TRANSLATE_NOOP("ItemName", "Length under head")},
    {"总长", QT_TRANSLATE_NOOP("ItemName", "Total length")},
    {"牙外径", QT_TRANSLATE_NOOP("ItemName", "Thread diameter")},
    {"牙品质", QT_TRANSLATE_NOOP("ItemName", "Thread quality")},
    {"尾部形状", QT_TRANSLATE_NOOP("ItemName", "Tail shape")},
};

struct SShownReason {
    const char* stored;
    const char* shown;
    // Never empty in the table, because ItemWithTeachHint takes an empty hint to mean that the
    // reason has no row.
    const char* teach;
    const char* region; // the region's own name, the same in both builds
};

constexpr SShownReason kReasons[] = {
    {reason::kHeadCircleEmpty,
     QT_TRANSLATE_NOOP("InspectionReason", "C0 is empty: teach C0 on the head's rim"),
     QT_TRANSLATE_NOOP("InspectionReason", "Teach C0"), "C0"},
    {reason::kHeadCircleOutside,
     QT_TRANSLATE_NOOP("InspectionReason", "C0 is outside the picture: teach C0 on the head's rim"),
     QT_TRANSLATE_NOOP("InspectionReason", "Teach C0"), "C0"},
    {reason::kHeadEdgeNotFound,
     QT_TRANSLATE_NOOP("InspectionReason",
                       "head edge not found inside C0: teach C0 on the head's rim"),
     QT_TRANSLATE_NOOP("InspectionReason", "Teach C0"), "C0"},
    {reason::kHeadEdgeNotCircle,
     QT_TRANSLATE_NOOP("InspectionReason",
                       "head edge inside C0 is not a circle: teach C0 on the head's rim"),
     QT_TRANSLATE_NOOP("InspectionReason", "Teach C0"), "C0"},
    {reason::kRecessCircleEmpty,
     QT_TRANSLATE_NOOP("InspectionReason", "C1 is empty: teach C1 round the recess"),
     QT_TRANSLATE_NOOP("InspectionReason", "Teach C1"), "C1"},
    {reason::kRecessCircleOutside,
     QT_TRANSLATE_NOOP("InspectionReason", "C1 is outside the picture: teach C1 round the recess"),
     QT_TRANSLATE_NOOP("InspectionReason", "Teach C1"), "C1"},
    {reason::kRecessNotFound,
     QT_TRANSLATE_NOOP("InspectionReason", "recess not found inside C1: teach C1 round the recess"),
     QT_TRANSLATE_NOOP("InspectionReason", "Teach C1"), "C1"},
    {reason::kNoPattern,
     QT_TRANSLATE_NOOP("InspectionReason", "no head pattern: teach the pattern on a good part"),
     QT_TRANSLATE_NOOP("InspectionReason", "Teach pattern"), "R0"},
    {reason::kNoRecessInPattern,
     QT_TRANSLATE_NOOP("InspectionReason",
                       "no recess in the head pattern: teach the pattern on a good part"),
     QT_TRANSLATE_NOOP("InspectionReason", "Teach pattern"), "R0"},
    {reason::kHeadRegionUnusable,
     QT_TRANSLATE_NOOP("InspectionReason",
                       "CCD2 region empty or outside the picture: teach the CCD2 region round "
                       "the head"),
     QT_TRANSLATE_NOOP("InspectionReason", "Teach CCD2"), "CCD2"},
    {reason::kShankRegionUnusable,
     QT_TRANSLATE_NOOP("InspectionReason",
                       "CCD3 region empty or outside the picture: teach the CCD3 region from "
                       "under the head to the tip"),
     QT_TRANSLATE_NOOP("InspectionReason", "Teach CCD3"), "CCD3"},
    {reason::kHeadNotInRegion,
     QT_TRANSLATE_NOOP("InspectionReason",
                       "head not inside the CCD2 region: teach the CCD2 region round the head"),
     QT_TRANSLATE_NOOP("InspectionReason", "Teach CCD2"), "CCD2"},
    {reason::kShankNotInRegion,
     QT_TRANSLATE_NOOP("InspectionReason",
                       "screw not inside the CCD3 region: teach the CCD3 region from under the "
                       "head to the tip"),
     QT_TRANSLATE_NOOP("InspectionReason", "Teach CCD3"), "CCD3"},
    {reason::kNoPartInHeadRegion,
     QT_TRANSLATE_NOOP("InspectionReason",
                       "no part in the CCD2 region: teach the CCD2 region round the head"),
     QT_TRANSLATE_NOOP("InspectionReason", "Teach CCD2"), "CCD2"},
    {reason::kNoPartInShankRegion,
     QT_TRANSLATE_NOOP("InspectionReason",
                       "no part in the CCD3 region: teach the CCD3 region from under the head "
                       "to the tip"),
     QT_TRANSLATE_NOOP("InspectionReason", "Teach CCD3"), "CCD3"},
};
// A reason added to reason::kAll without a row here stops the build. Only the counts are compared,
// so check by hand that each row carries the right constant.
static_assert(std::size(kReasons) == reason::kAll.size(), "a shown text for every reason");

// Returns a row of the constant table, valid for the whole run, or null for an unknown reason;
// every caller tests for null.
const SShownReason* FindReason(const std::string& stored) {
    // The std::string on the left makes this a comparison of characters, not of pointers.
    for (const SShownReason& r : kReasons)
        if (stored == r.stored)
            return &r;
    return nullptr;
}

} // namespace

QString ShownItemName(const std::string& storedName) {
    // The context "ItemName" must equal the one in the table's QT_TRANSLATE_NOOP entries, or Qt
    // finds no translation.
    for (const SShownItem& item : kItems)
        if (storedName == item.stored)
            return QCoreApplication::translate("ItemName", item.shown);
    // Reads the stored bytes as UTF-8, so Chinese names come through intact.
    return QString::fromStdString(storedName);
}

QString ShownReason(const std::string& storedReason) {
    const SShownReason* r = FindReason(storedReason);
    return r ? QCoreApplication::translate("InspectionReason", r->shown)
             : QString::fromStdString(storedReason);
}

QString ReasonTeachHint(const std::string& storedReason) {
    const SShownReason* r = FindReason(storedReason);
    return r ? QCoreApplication::translate("InspectionReason", r->teach) : QString();
}

// Skips translation, and Latin-1 is enough because the table's region names are plain ASCII. For
// reason::kNoPattern this gives "R0", where the hint says "Teach pattern".
QString ReasonRegion(const std::string& storedReason) {
    const SShownReason* r = FindReason(storedReason);
    return r ? QString::fromLatin1(r->region) : QString();
}

QString ItemWithTeachHint(const std::string& storedName, const std::string& storedReason) {
    const QString hint = ReasonTeachHint(storedReason);
    const QString name = ShownItemName(storedName);
    // An unknown reason is dropped here and the name stands alone. Otherwise "断针" with
    // reason::kNoPattern becomes "Broken pin: Teach pattern" in English. The joining format is
    // itself translatable, and passing both values to one arg call keeps a "%2" inside a stored
    // name from being replaced by the hint.
    return hint.isEmpty()
               ? name
               : QCoreApplication::translate("InspectionReason", "%1: %2").arg(name, hint);
}
