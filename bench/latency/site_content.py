"""What the benchmark sites serve, shared by the sites and by check_files.py: a picture's bytes
name it ("NAME|NAME|..." cut to its size), so a file saved under any name shows which address it
came from and whether it came whole."""

PICTURE_SUFFIXES = (".jpg", ".jpeg", ".png", ".gif", ".webp")


def picture_pattern(name):
    return (name + "|").encode()


def picture_chunks(name, size, chunk=65536):
    """The picture NAME of SIZE bytes, in pieces of about CHUNK bytes."""
    pattern = picture_pattern(name)
    block = pattern * max(1, chunk // len(pattern))
    left = size
    while left > 0:
        piece = block[:left]
        yield piece
        left -= len(piece)


def picture(name, size):
    return b"".join(picture_chunks(name, size))


def name_of_picture_path(path):
    """"/p/i3-m5.jpg" -> "i3-m5.jpg": the name a picture address's bytes carry."""
    return path.split("?")[0].rsplit("/", 1)[-1]
