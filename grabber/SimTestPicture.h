#pragma once
// The simulated cards' picture: a moving test pattern with the card number written large.
// Fills width x height BGR pixels, rows top first, at `pixels`; the top 8 rows are a white
// band so that the row order can be seen. `frameCount` moves the pattern.
void PaintSimTestPicture(unsigned char* pixels, int width, int height, int cardNumber,
                         int frameCount);
