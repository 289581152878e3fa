"""Reading and writing compound files ([MS-CFB]) for the fault campaign.

Only what the campaign needs: where each stream's bytes lie in the file (to
change a stream in place), the directory entries (to grow a declared size),
and writing a new version 3 file from a set of streams (to make a document
whose streams have another length than any corpus document's).
"""

import struct

END_OF_CHAIN = 0xFFFFFFFE
FREE = 0xFFFFFFFF
FAT_SECTOR = 0xFFFFFFFD
NO_STREAM = 0xFFFFFFFF


class Stream:
    def __init__(self, path, entry_offset, size, segments):
        self.path = path                  # "Escher/EscherStm"
        self.entry_offset = entry_offset  # file offset of its directory entry
        self.size = size
        self.segments = segments          # [(file offset, length)] in stream order

    def file_offset(self, at):
        """File offset of the stream's byte `at`."""
        for off, length in self.segments:
            if at < length:
                return off + at
            at -= length
        raise IndexError(at)

    def read(self, data):
        return b"".join(bytes(data[o:o + n]) for o, n in self.segments)[:self.size]

    def write(self, data, at, new):
        """Overwrites stream bytes from `at` in the file image `data`."""
        for i, b in enumerate(new):
            data[self.file_offset(at + i)] = b


def parse(data):
    """The streams of a well-formed compound file, with their places."""
    shift = struct.unpack_from("<H", data, 30)[0]
    mini_shift = struct.unpack_from("<H", data, 32)[0]
    ss, ms = 1 << shift, 1 << mini_shift
    nfat, first_dir = struct.unpack_from("<II", data, 44)
    cutoff = struct.unpack_from("<I", data, 56)[0]
    first_mini, nmini, first_difat, ndifat = struct.unpack_from("<IIII", data, 60)
    difat = list(struct.unpack_from("<109I", data, 76))
    sec = first_difat
    for _ in range(ndifat):
        off = (sec + 1) * ss
        vals = struct.unpack_from("<%dI" % (ss // 4), data, off)
        difat.extend(vals[:-1])
        sec = vals[-1]
    fat = []
    for s in difat[:nfat]:
        fat.extend(struct.unpack_from("<%dI" % (ss // 4), data, (s + 1) * ss))

    def chain(start, table=fat):
        out, seen = [], set()
        while start < len(table) and start not in seen:
            seen.add(start)
            out.append(start)
            start = table[start]
        return out

    entries = []
    for s in chain(first_dir):
        for k in range(ss // 128):
            off = (s + 1) * ss + 128 * k
            nlen = struct.unpack_from("<H", data, off + 64)[0]
            name = bytes(data[off:off + max(0, nlen - 2)]).decode("utf-16le", "replace")
            typ = data[off + 66]
            left, right, child = struct.unpack_from("<III", data, off + 68)
            start, size = struct.unpack_from("<II", data, off + 116)
            entries.append((off, name, typ, left, right, child, start, size))
    root = entries[0]
    mini_sectors = chain(root[6])
    minifat = []
    for s in chain(first_mini)[:nmini]:
        minifat.extend(struct.unpack_from("<%dI" % (ss // 4), data, (s + 1) * ss))

    streams = []
    todo = [(root[5], "")]
    visited = set()
    while todo:
        idx, prefix = todo.pop()
        if idx == NO_STREAM or idx >= len(entries) or idx in visited:
            continue
        visited.add(idx)
        off, name, typ, left, right, child, start, size = entries[idx]
        todo.append((left, prefix))
        todo.append((right, prefix))
        if typ == 1:
            todo.append((child, prefix + name + "/"))
        elif typ == 2:
            segs = []
            if size < cutoff:
                for m in chain(start, minifat):
                    pos = m * ms
                    big = mini_sectors[pos // ss]
                    segs.append(((big + 1) * ss + pos % ss, ms))
            else:
                segs = [((s + 1) * ss, ss) for s in chain(start)]
            streams.append(Stream(prefix + name, off, size, segs))
    return streams


def write(streams):
    """A version 3 compound file (512-byte sectors) holding `streams`, a
    dict of path -> bytes; storages are made from the paths."""
    ss, ms, cutoff = 512, 64, 4096
    # The directory: a tree of storages, each child list a right-leaning
    # chain in the order readers search ([MS-CFB] 2.6.4: length, then case-
    # insensitive name).
    nodes = [{"name": "Root Entry", "type": 5, "children": {}, "data": None}]

    def storage(path):
        node = nodes[0]
        for part in path:
            if part not in node["children"]:
                nodes.append({"name": part, "type": 1, "children": {}, "data": None})
                node["children"][part] = len(nodes) - 1
            node = nodes[node["children"][part]]
        return node

    for path, data in streams.items():
        parts = path.split("/")
        parent = storage(parts[:-1])
        nodes.append({"name": parts[-1], "type": 2, "children": {}, "data": data})
        parent["children"][parts[-1]] = len(nodes) - 1

    # Small streams first, into the mini stream.
    mini, minifat = bytearray(), []
    big = []  # (node index, data)
    for i, n in enumerate(nodes):
        if n["type"] != 2:
            continue
        d = n["data"]
        if len(d) < cutoff:
            n["start"] = len(mini) // ms if d else END_OF_CHAIN
            count = (len(d) + ms - 1) // ms
            for k in range(count):
                minifat.append(n["start"] + k + 1 if k + 1 < count else END_OF_CHAIN)
            mini += d + b"\0" * (count * ms - len(d))
            n["size"] = len(d)
        else:
            big.append(i)

    sectors = []  # list of 512-byte bodies
    fat = []

    def place(body, link=True):
        count = (len(body) + ss - 1) // ss
        first = len(sectors)
        for k in range(count):
            sectors.append(bytes(body[k * ss:(k + 1) * ss]).ljust(ss, b"\0"))
            fat.append(first + k + 1 if k + 1 < count else END_OF_CHAIN)
        return first if count else END_OF_CHAIN

    nodes[0]["start"] = place(mini)
    nodes[0]["size"] = len(mini)
    for i in big:
        nodes[i]["start"] = place(nodes[i]["data"])
        nodes[i]["size"] = len(nodes[i]["data"])
    minifat_body = b"".join(struct.pack("<I", v) for v in minifat)
    minifat_body += struct.pack("<I", FREE) * ((-len(minifat)) % (ss // 4))
    first_minifat = place(minifat_body) if minifat else END_OF_CHAIN
    nminifat = (len(minifat_body) // ss) if minifat else 0

    def key(n):
        return (len(n["name"]), n["name"].upper())

    for n in nodes:
        kids = sorted(n["children"].values(), key=lambda i: key(nodes[i]))
        n["child"] = kids[0] if kids else NO_STREAM
        for a, b in zip(kids, kids[1:]):
            nodes[a]["right"] = b
    dir_body = bytearray()
    for n in nodes:
        e = bytearray(128)
        name = n["name"].encode("utf-16le")
        e[0:len(name)] = name
        struct.pack_into("<H", e, 64, len(name) + 2)
        e[66] = n["type"]
        e[67] = 1  # black
        struct.pack_into("<III", e, 68, NO_STREAM, n.get("right", NO_STREAM), n["child"])
        struct.pack_into("<II", e, 116, n.get("start", 0) if n["type"] != 1 else 0, n.get("size", 0))
        dir_body += e
    dir_body += b"\0" * ((-len(dir_body)) % ss)
    first_dir = place(dir_body)

    # The allocation table covers itself.
    per = ss // 4
    nfat = 1
    while (len(sectors) + nfat) > nfat * per:
        nfat += 1
    if nfat > 109:
        raise ValueError("too large for the header's table list")
    fat_start = len(sectors)
    fat.extend([FAT_SECTOR] * nfat)
    fat.extend([FREE] * (nfat * per - len(fat)))
    for k in range(nfat):
        sectors.append(b"".join(struct.pack("<I", v) for v in fat[k * per:(k + 1) * per]))

    header = bytearray(512)
    header[0:8] = bytes.fromhex("d0cf11e0a1b11ae1")
    struct.pack_into("<HHHHH", header, 24, 0x3e, 3, 0xfffe, 9, 6)
    struct.pack_into("<IIIIIIIII", header, 40, 0, nfat, first_dir, 0, cutoff, first_minifat, nminifat,
                     END_OF_CHAIN, 0)
    difat = [fat_start + k for k in range(nfat)] + [FREE] * (109 - nfat)
    struct.pack_into("<109I", header, 76, *difat)
    return bytes(header) + b"".join(sectors)


def read_all(data):
    """path -> bytes of every stream."""
    return {s.path: s.read(data) for s in parse(data)}
