#pragma once

// Fillings of the unit maker shared by the tests, and the Pascal compiler that judges the units.

#include "VtUnitMaker.h"

#include <QString>
#include <QStringList>

namespace corvix::test {

// A master "MModel" (child prefix "Qx") of two classes that between them use every kind of
// attribute and every class member.
void FillOrderMaster(TVtUnitMaker& maker, const QString& folder);
// A unit "Lookups" that is no master, with one class.
void FillLookups(TVtUnitMaker& maker, const QString& folder);

// A class with one attribute of the given kind, for the short fixtures.
TVtPOAttribute* AddAttribute(TVtPOClass& poClass, const QString& name, vtunitmaker_enums::TPOAttributeType type,
                             const QString& storageName = {});

// Compiles the units of `folder`, in order, with fpc against the stub units shipped with the
// tests (the folder `stubs`, relative to the working folder; "pascal" when not given); answers
// the compiler's output for the first unit refused, else an empty text.
QString CompileUnits(const QString& folder, const QStringList& units);
QString CompileUnits(const QString& folder, const QStringList& units, const QString& stubs);

// The file's bytes; empty when it is missing.
QByteArray FileBytes(const QString& fileName);
// The names and contents of the entries of a folder, to compare a folder before and after.
QStringList FolderState(const QString& folder);

}  // namespace corvix::test
