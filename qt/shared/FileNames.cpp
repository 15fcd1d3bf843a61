#include "qt/shared/FileNames.h"

#include <QByteArray>
#include <QFile>

namespace korvaline {

std::string SystemFileName(const QString& name)
{
  return QFile::encodeName(name).toStdString();
}

QString ShownFileName(const std::string& name)
{
  return QFile::decodeName(QByteArray::fromStdString(name));
}

}  // namespace korvaline
