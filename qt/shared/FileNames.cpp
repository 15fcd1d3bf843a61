/*
 * Converts file names between QString and the local 8-bit bytes through QFile's encoding, and
 * picks the single local file out of dropped data.
 */
#include "qt/shared/FileNames.h"

#include <QByteArray>
#include <QFile>
#include <QMimeData>
#include <QUrl>

namespace korvaline {

std::string SystemFileName(const QString& name)
{
  return QFile::encodeName(name).toStdString();
}

QString ShownFileName(const std::string& name)
{
  return QFile::decodeName(QByteArray::fromStdString(name));
}

QString DroppedFileName(const QMimeData* dropped)
{
  if (!dropped || !dropped->hasUrls()) return {};
  const QList<QUrl> urls = dropped->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
  return urls.front().toLocalFile();
}

}  // namespace korvaline
