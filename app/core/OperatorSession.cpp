/*
 * Holds the operator's name and signals just real changes.
 */
#include "OperatorSession.h"

void COperatorSession::LogIn(const QString& name) {
    if (name == m_strName)
        return;
    m_strName = name;
    emit Changed(m_strName);
}
