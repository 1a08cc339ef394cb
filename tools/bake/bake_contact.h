// The contact sheet: every baked image of the tree on one PNG, for reviewing the art.
#pragma once

#include <string>
#include <vector>

// images: data-tree paths of BMP files. Throws BakeError when a file cannot be read.
// cell: the square each image is fitted into (128 for the review sheet; larger to see detail).
void WriteContactSheet(const std::string& treeDir, const std::vector<std::string>& images,
                       const std::string& pngPath, int cell = 128, int columns = 16);

// Flip-books: the images grouped by their path without the trailing frame number (".../blue00.bmp",
// ".../blue01.bmp", ... make one group), one row per group with every frame in order.
void WriteContactRows(const std::string& treeDir, const std::vector<std::string>& images,
                      const std::string& pngPath, int cell = 64);
