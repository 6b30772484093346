#pragma once
// The part of JSON Schema that docs/plant-messages.md uses: type (one or a list), properties,
// required, additionalProperties (false), items, enum, const, minimum, minLength, minItems,
// maxItems, oneOf. A keyword outside that set fails the check, so a schema cannot rely on
// something this validator quietly ignores.
#include <QJsonValue>
#include <QString>
#include <QStringList>

// Empty when `value` satisfies `schema`; otherwise where and why it does not.
QStringList ValidateJson(const QJsonValue& schema, const QJsonValue& value,
                         const QString& where = QStringLiteral("$"));

// The schemas in docs/plant-messages.md, found by their "<!-- schema: NAME -->" marks.
QJsonValue PlantSchema(const QString& name);
// Validates one payload of torvane/<station>/<kind> against its schema.
QStringList ValidatePlantMessage(const QString& kind, const QByteArray& payload);
