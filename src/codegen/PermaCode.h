#pragma once

// The source model of Object Pascal modules: reader and writer, code objects, declarations,
// routines and the metadata comment.
#include "PermaCodeAttributes.h"
#include "PermaCodeBase.h"
#include "PermaCodeParagraphs.h"
#include "PermaCodeReader.h"
#include "PermaCodeRoutines.h"
#include "PermaCodeSections.h"
#include "PermaCodeTypeNames.h"
#include "PermaCodeTypes.h"
