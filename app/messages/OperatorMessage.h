#pragma once
// A message box's text with what the operator can act on: the station's own message on the
// first line, then what failed and what follows ("/dev/ttyS0: permission denied — the targets
// will not lock from the contact"). Translated texts (context "OperatorMessage").
#include <QString>

// `text`, a line break and "subject: problem — consequence"; the consequence part is left out
// when empty, and without a subject the line is "problem — consequence".
QString MessageWithDetail(const QString& text, const QString& subject, const QString& problem,
                          const QString& consequence = QString());

// A system error number as the operator reads it: "not found", "permission denied",
// "read-only file system", "disk full", "in use by another program"; others as the system
// says them.
QString SystemErrorText(int error);
