/*
 * Both Add and Find fold case with QString::toCaseFolded before touching the hash, and Find gives
 * null for an unknown number.
 */
#include "terminalindex.h"

bool TerminalIndex::Add(const QString& terminal, TCarInfo* car)
{
    const QString folded = terminal.toCaseFolded();
    if (m_cars.contains(folded)) {
        return false;
    }
    m_cars.insert(folded, car);
    return true;
}

TCarInfo* TerminalIndex::Find(const QString& terminal) const
{
    return m_cars.value(terminal.toCaseFolded(), nullptr);
}
