/*
 * Validates JSON values against the schemas written in the plant message documentation, so tests
 * check messages against the text people read. ValidatePlantMessage looks up the schema of a
 * message kind, parses the payload and hands both to ValidateJson, which walks schema and value
 * together and calls itself for properties, items and alternatives. Errors are collected as texts
 * with a path such as $.items[0], and an empty list means valid. The schemas are read from the
 * document once and kept for the rest of the run.
 */
#include "JsonSchemaLite.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <map>

static bool HasType(const QString& type, const QJsonValue& v) {
    if (type == "object")
        return v.isObject();
    if (type == "array")
        return v.isArray();
    if (type == "string")
        return v.isString();
    if (type == "boolean")
        return v.isBool();
    if (type == "null")
        return v.isNull();
    if (type == "number")
        return v.isDouble();
    // JSON has a single number type, so an integer is a number without a fraction: 3.0 passes and
    // 3.5 does not. An unknown type name matches nothing.
    if (type == "integer")
        return v.isDouble() && std::floor(v.toDouble()) == v.toDouble();
    return false;
}

QStringList ValidateJson(const QJsonValue& schemaValue, const QJsonValue& v, const QString& where) {
    static const QStringList known = {"type",      "properties", "required", "additionalProperties",
                                      "items",     "enum",       "const",    "minimum",
                                      "minLength", "minItems",   "maxItems", "oneOf"};
    QStringList errors;
    const QJsonObject schema = schemaValue.toObject();
    for (const QString& key : schema.keys())
        if (!known.contains(key))
            errors << where + ": schema keyword '" + key + "' is not supported";
    // A single type name and a list of names are brought into one list, and matching one of them
    // is enough.
    if (schema.contains("type")) {
        const QJsonValue t = schema["type"];
        QStringList types;
        if (t.isArray())
            for (const QJsonValue& x : t.toArray())
                types << x.toString();
        else
            types << t.toString();
        bool any = false;
        for (const QString& type : types)
            any = any || HasType(type, v);
        // Stops here because the remaining checks mean little for a value of the wrong type.
        // Errors about unsupported keywords found above are still returned.
        if (!any)
            return errors << where + ": not of type " + types.join('|');
    }
    // The constant is wrapped in an array for the message because a QJsonDocument holds only an
    // array or an object at its top.
    if (schema.contains("const") && schema["const"] != v)
        errors << where + ": not the constant " +
                      QJsonDocument(QJsonArray{schema["const"]}).toJson(QJsonDocument::Compact);
    if (schema.contains("enum") && !schema["enum"].toArray().contains(v))
        errors << where + ": not one of " +
                      QJsonDocument(schema["enum"].toArray()).toJson(QJsonDocument::Compact);
    // As with minLength below, the limit applies only to values of its own kind; a schema that
    // wants a number must say so with type.
    if (schema.contains("minimum") && v.isDouble() && v.toDouble() < schema["minimum"].toDouble())
        errors << where + ": below the minimum";
    if (schema.contains("minLength") && v.isString() &&
        v.toString().size() < schema["minLength"].toInt())
        errors << where + ": too short";
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        const QJsonObject props = schema["properties"].toObject();
        for (const QJsonValue& r : schema["required"].toArray())
            if (!o.contains(r.toString()))
                errors << where + ": '" + r.toString() + "' missing";
        // A listed key is checked against its own schema with the path extended, for example
        // $.seq. An unlisted key is an error only if additionalProperties is present and false;
        // otherwise it is accepted unchecked.
        for (const QString& key : o.keys()) {
            if (props.contains(key))
                errors << ValidateJson(props[key], o[key], where + "." + key);
            else if (schema.contains("additionalProperties") &&
                     !schema["additionalProperties"].toBool())
                errors << where + ": '" + key + "' is not allowed";
        }
    }
    if (v.isArray()) {
        const QJsonArray a = v.toArray();
        if (schema.contains("minItems") && a.size() < schema["minItems"].toInt())
            errors << where + ": too few items";
        if (schema.contains("maxItems") && a.size() > schema["maxItems"].toInt())
            errors << where + ": too many items";
        // One schema serves all elements, and the index goes into the path, so an error in the
        // second element reads $[1].
        if (schema.contains("items"))
            for (int i = 0; i < a.size(); ++i)
                errors << ValidateJson(schema["items"], a[i],
                                       where + "[" + QString::number(i) + "]");
    }
    // Exactly one alternative must accept the value. With two alternatives, a value that fits both
    // is as wrong as one that fits neither, and the message gives the count with the errors of
    // those that did not match.
    if (schema.contains("oneOf")) {
        int matches = 0;
        QStringList why;
        for (const QJsonValue& alt : schema["oneOf"].toArray()) {
            const QStringList e = ValidateJson(alt, v, where);
            matches += e.isEmpty() ? 1 : 0;
            why << e;
        }
        if (matches != 1)
            errors << where + ": matches " + QString::number(matches) + " of the oneOf schemas (" +
                          why.join("; ") + ")";
    }
    return errors;
}

QJsonValue PlantSchema(const QString& name) {
    // Filled on the first call by a lambda that runs once. If the document cannot be opened the
    // map stays empty, and validation then reports that there is no schema instead of passing.
    static std::map<QString, QJsonValue> schemas = [] {
        std::map<QString, QJsonValue> out;
        QFile file(TORVANE_SOURCE_DIR "/docs/plant-messages.md");
        if (!file.open(QIODevice::ReadOnly))
            return out;
        const QString text = QString::fromUtf8(file.readAll());
        // The first group is the name in the mark, the second the JSON block that follows it. The
        // dot has to match line breaks because a block spans lines, and the lazy match ends at the
        // first closing fence instead of running on into a later block.
        static const QRegularExpression block("<!-- schema: (\\w+) -->\\s*```json\\n(.*?)```",
                                              QRegularExpression::DotMatchesEverythingOption);
        for (auto it = block.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            out[m.captured(1)] = QJsonDocument::fromJson(m.captured(2).toUtf8()).object();
        }
        return out;
    }();
    const auto it = schemas.find(name);
    // An unknown name gives a null value, which ValidatePlantMessage tells apart from a schema by
    // isObject.
    return it == schemas.end() ? QJsonValue() : it->second;
}

QStringList ValidatePlantMessage(const QString& kind, const QByteArray& payload) {
    const QJsonValue schema = PlantSchema(kind);
    if (!schema.isObject())
        return {"no schema for " + kind};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError)
        return {kind + ": not JSON: " + error.errorString()};
    // A document does not convert to a value directly, so its top-level object or array is taken
    // out first.
    return ValidateJson(schema,
                        doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()));
}
