#pragma once
#include <QString>
#include <stdexcept>

namespace engine {

// An error of the engine: its number, a French description and the name of the component that
// raised it.
class EngineError : public std::runtime_error {
public:
    EngineError(int number, const QString& description, const QString& source = QStringLiteral("DAO.Database"))
        : std::runtime_error(description.toStdString()), number_(number), description_(description), source_(source) {}

    int number() const { return number_; }
    const QString& description() const { return description_; }
    const QString& source() const { return source_; }

private:
    int number_;
    QString description_;
    QString source_;
};

}  // namespace engine
