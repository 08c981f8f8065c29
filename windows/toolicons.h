#pragma once
// The pictures of the tool-bar buttons, painted in code so that they scale
// and need no files. Qt derives the disabled look from them.

#include <QIcon>
#include <QString>

QIcon ToolIcon(const QString& buttonName);
