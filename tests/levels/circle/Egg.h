/*
 * Declares Egg(); Egg.cpp includes Hen.h, and Hen.cpp includes this header.
 */
#pragma once

int Egg();
