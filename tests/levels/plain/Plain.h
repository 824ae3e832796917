#pragma once

#include <QString>
#include <QtWidgets/QWidget>
