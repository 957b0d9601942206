#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A statement shape with holes, matched against a statement text as a whole:
//   {q}  a quoted literal: '...' with '' standing for one quote; yields the text inside
//   {n}  a number inserted as is: an optional sign and decimal digits; yields the digits
// Everything else must match exactly, blanks and letter case included.
class StatementPattern {
public:
    explicit StatementPattern(QString pattern);

    // The values of the holes in order, or nullopt when the text has another shape.
    std::optional<QStringList> match(QStringView text) const;

private:
    enum class Hole { Quoted, Number };
    struct Piece {
        QString literal;
        std::optional<Hole> hole;
    };

    QList<Piece> m_pieces;
};
