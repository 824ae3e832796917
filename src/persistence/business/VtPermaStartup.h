#pragma once

// The business level's start-up: its classes registered and its settings at their start.

namespace corvix {

// Registers TVtPermaObject, TVtSelectObject and the business attribute classes, and puts the
// class-model entry of TVtPermaObject into the process model when it is missing.
void RegisterVtPermaObjectClasses();
void RegisterVtPermaObjectMetadata();

// The unit's start-up (from InitializePermaObjects): registers the business classes, empties
// the prefix, sets both languages to mlItalian and empties the layout list.
void InitializeVtPermaPersistence();

}  // namespace corvix
