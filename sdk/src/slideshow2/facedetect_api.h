#pragma once
// The flat face-detection interface over OpenCV: plain functions over an
// opaque context, integer results.
//
//   0  success (routine: a face was found)
//  -1  null context or context address
//  -2  no face found
//  -3  OpenCV or the allocator raised an error, or the gray image is unusable
//  -4  no cascade could be read from the context's XML

struct orvane_facedetect_context;

// Stores a new context holding a copy of the cascade XML through `context`.
int orvane_facedetect_create_context(orvane_facedetect_context** context, const char* cascadeXml);
// Deletes the context (when not null) and sets the pointer to null.
int orvane_facedetect_destroy_context(orvane_facedetect_context** context);
// Detects in `height` rows of `width` 8-bit gray bytes (no padding), which it
// equalizes in place. On success x and y (when not null) get the centre of the
// first face the classifier reports, as fractions of width and height.
int orvane_facedetect_routine(orvane_facedetect_context* context, unsigned char* gray, int width, int height,
                              double* x, double* y);
