/*
 * Declares Hen(); Hen.cpp includes Egg.h, and Egg.cpp includes this header.
 */
#pragma once

int Hen();
