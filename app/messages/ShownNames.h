#pragma once
// The station's stored words as the operator reads them, in the build's language: an item's
// stored name ("头径尺寸", as the item files, Results.db and the plant messages keep it) and the
// inspection engine's reasons (stored with the part in English). Words of no table (an item
// or a reason of a newer station in an older database) show as stored. Translated texts
// (contexts "ItemName" and "InspectionReason"). Any thread.
#include <QString>

#include <string>

// "头径尺寸" -> "Head diameter" in the English build, "头径尺寸" in the Chinese one.
QString ShownItemName(const std::string& storedName);

// The whole reason: what was not found where, and what to teach.
QString ShownReason(const std::string& storedReason);

// For a reason that names a region or the head pattern to teach, that in a few words
// ("Teach C0", "Teach CCD3", "Teach pattern"); empty for every other reason.
QString ReasonTeachHint(const std::string& storedReason);

// The region of such a reason alone ("C0", "C1", "R0" for the pattern, "CCD2", "CCD3"), where
// there is room for no more; empty for every other reason.
QString ReasonRegion(const std::string& storedReason);

// The item with its reason, as a failed item is listed: "Head diameter: Teach C0", or the
// name alone when the reason names nothing to teach.
QString ItemWithTeachHint(const std::string& storedName, const std::string& storedReason);
