#pragma once

#include <string>

class NaBmp;
class QImage;

// Reading image files into an NaBmp and writing an NaBmp to image files.
//
// The way is chosen by the file name's extension: the text from the last "." of the whole path
// to its end, compared without regard to the case of A-Z. BMP is read and written by our own code;
// JPEG, PNG, GIF and TIFF go through Qt's image codecs, except that GIF is written by giflib after
// a colour reduction of our own (Qt has no GIF encoder).
//
// Every failure throws NaException<int> with code 0 and one of these messages:
//   "ファイルが開けません。"            the file cannot be opened or decoded
//   "ファイルの形式が違います。"        a BMP file that is not one we read, or whose sizes and
//                                       offsets do not fit the file
//   "この形式のファイルは読み込めません。" an extension that cannot be read
//   "この形式では書き出せません。"      an extension that cannot be written
//   "ディスク容量が足りません。"        the disk ran out while writing, or the encoder
//                                       refused the picture
//   "ファイルが書き込みモードで開けません。"  the file could not be made (a missing or
//                                       read-only folder, a folder at the path)
//   "ファイルの書き込み中にエラーが発生しました。"  another failure of the file
// (the writers' messages are those of every writer of the system, NaWriteFailureMessage.h: a
// failure of the file has a second line with the file and the system's reason)
// On every failure the target of a reader keeps its previous contents, and a writer leaves an
// existing file at the path as it was (files are written to a temporary file and renamed).
//
// The functions share no state; any thread may call them for different files and buffers.

// ".bmp" → readBmpFile; ".jpg", ".jpeg", ".png", ".gif", ".tif", ".tiff" → readImageByCodec.
void readImageFile(NaBmp& target, const std::wstring& path);
// ".bmp" → writeBmpFile (grey applies); ".png", ".jpg", ".jpeg", ".gif", ".tif", ".tiff" →
// writeImageByCodec. A writer's false result throws what happened to the file, or
// "ディスク容量が足りません。" when the encoder refused the picture.
void writeImageFile(const NaBmp& source, const std::wstring& path, bool grey);

// Reads BMP files of 1, 4, 8, 16, 24 and 32 bits per pixel, uncompressed (or with bit masks for
// 16 and 32 bits), bottom-up or top-down. The file's first row goes to buffer row 0 for a
// bottom-up file. Every size, count and offset of the header is checked against the file.
void readBmpFile(NaBmp& target, const std::wstring& path);
// Writes a 24-bit file, or an 8-bit file with a grey palette whose pixels are the red channel.
// false when the file cannot be written.
bool writeBmpFile(const NaBmp& source, const std::wstring& path, bool grey);

// The picture's top row becomes buffer row height - 1.
void readImageByCodec(NaBmp& target, const std::wstring& path);
// The encoder comes from the extension; false when encoding or writing fails.
bool writeImageByCodec(const NaBmp& source, const std::wstring& path);

// Bytes of a BMP file as writeBmpFile writes it (exposed for tests and in-memory use).
std::string encodeBmp(const NaBmp& source, bool grey);
// Decodes BMP file bytes into target; throws as readBmpFile does.
void decodeBmp(NaBmp& target, const unsigned char* data, size_t size);

// The picture as a 24-bit Qt image (red, green, blue), its top row first: the buffer's row
// height - 1 becomes the image's row 0. A null image when the picture is empty or Qt cannot hold
// it.
QImage bmpToQImage(const NaBmp& source);
// The Qt image's colours (alpha dropped) as a picture whose row height - 1 is the image's top
// row; an empty picture for a null image.
NaBmp bmpFromQImage(const QImage& source);
