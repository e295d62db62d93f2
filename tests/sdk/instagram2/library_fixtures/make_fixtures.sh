#!/bin/bash
# Builds library databases of the older releases with the sqlite3 CLI, one
# per schema version 10 to 19, each with rows that every migration step
# touches:  make_fixtures.sh OUTDIR
#   OUTDIR/v<N>.sqlite      version N
#   OUTDIR/v16-broken.sqlite  a version-16 file whose photos table lacks
#                           columns the version-17 step copies
#   make_fixtures.sh --big OUTDIR ROWS   only OUTDIR/v16-big.sqlite, ROWS photos
set -euo pipefail

S1="X'11111111111141118111111111111111'"
S2="X'22222222222242228222222222222222'"
S3="X'33333333333343338333333333333333'"
S4="X'44444444444444448444444444444444'"
ORPHAN="X'99999999999949998999999999999999'"

# subscriptions of versions 10 to 16: the columns present depend on the
# version (content_type from 12, attributes from 13, display_name and
# last_update_time from 15, raw_query and initialized from 16).
subscriptions_old() {
    local v=$1 cols="id BLOB PRIMARY KEY, query TEXT, type INTEGER, finished INTEGER, private INTEGER, date_added TEXT, instagram_id TEXT, overflow_behavior INTEGER, from_date_time INTEGER, to_date_time INTEGER, only_videos INTEGER"
    local names="id, query, type, finished, private, date_added, instagram_id, overflow_behavior, from_date_time, to_date_time, only_videos"
    ((v >= 12)) && cols+=", content_type INTEGER" && names+=", content_type"
    ((v >= 13)) && cols+=", attributes TEXT" && names+=", attributes"
    ((v >= 15)) && cols+=", display_name TEXT, last_update_time INTEGER" && names+=", display_name, last_update_time"
    ((v >= 16)) && cols+=", raw_query TEXT, initialized INTEGER" && names+=", raw_query, initialized"
    echo "CREATE TABLE subscriptions ($cols) WITHOUT ROWID;"
    # content types 0..3 (from 12 on; before, only_videos alone).
    local row
    for row in "$S1, 'alice', 1, 0, 0, '2020-01-02T03:04:05', '100', 0, -1, -1, 0|0|'{}'|'Alice'|1600000000|'alice'|0" \
               "$S2, 'sunset', 2, 1, 0, '2020-02-02T03:04:05', 'sunset', 1, 10, 20, 1|3|''|''|0|'#sunset'|1" \
               "$S3, '212', 3, 0, 1, '2020-03-02T03:04:05', '212', 0, -1, -1, 0|2|''|'Park'|5|'park'|1" \
               "$S4, 'bob', 1, 0, 0, '2020-04-02T03:04:05', '400', 0, -1, -1, 0|1|''|''|0|''|0"; do
        IFS='|' read -r base ct attrs display last raw init <<<"$row"
        local values="$base"
        ((v >= 12)) && values+=", $ct"
        ((v >= 13)) && values+=", $attrs"
        ((v >= 15)) && values+=", $display, $last"
        ((v >= 16)) && values+=", $raw, $init"
        echo "INSERT INTO subscriptions ($names) VALUES ($values);"
    done
}

subscriptions_v17() {
    echo "CREATE TABLE subscriptions (id BLOB PRIMARY KEY, query TEXT, type INTEGER, finished INTEGER, private INTEGER, date_added TEXT, instagram_id TEXT, overflow_behavior INTEGER, from_date_time INTEGER, to_date_time INTEGER, downloadPhotos INTEGER, downloadVideos INTEGER, downloadStories INTEGER, downloadHighlights INTEGER, attributes TEXT, display_name TEXT, last_update_time INTEGER, raw_query TEXT, initialized INTEGER) WITHOUT ROWID;"
    echo "INSERT INTO subscriptions VALUES ($S1, 'alice', 1, 0, 0, '2020-01-02T03:04:05', '100', 0, -1, -1, 1, 1, 1, 1, '{}', 'Alice', 1600000000, 'alice', 0);"
    echo "INSERT INTO subscriptions VALUES ($S2, 'sunset', 2, 1, 0, '2020-02-02T03:04:05', 'sunset', 1, 10, 20, 1, 0, 0, 0, '', '', 0, '#sunset', 1);"
}

intervals() {
    local v=$1
    if ((v >= 17)); then
        echo "CREATE TABLE intervals (id INTEGER PRIMARY KEY AUTOINCREMENT, subscriptionId BLOB, query TEXT, lastId TEXT, ts INTEGER, depth INTEGER, FOREIGN KEY(subscriptionId) REFERENCES subscriptions(id));"
    elif ((v >= 14)); then
        echo "CREATE TABLE intervals (id INTEGER PRIMARY KEY AUTOINCREMENT, subscriptionId BLOB, query TEXT, lastId TEXT, ts INTEGER, depth INTEGER);"
    else
        echo "CREATE TABLE intervals (id INTEGER PRIMARY KEY AUTOINCREMENT, subscriptionId BLOB, query TEXT, lastId TEXT, ts INTEGER);"
    fi
    local depth="" depthCol=""
    ((v >= 14)) && depthCol=", depth" && depth=", 7"
    echo "INSERT INTO intervals (id, subscriptionId, query, lastId, ts$depthCol) VALUES (3, $S1, 'alice', 'cursorB', 1500$depth);"
    echo "INSERT INTO intervals (id, subscriptionId, query, lastId, ts$depthCol) VALUES (7, $S1, 'alice', 'cursorA', 1400$depth);"
    echo "INSERT INTO intervals (id, subscriptionId, query, lastId, ts$depthCol) VALUES (9, $ORPHAN, 'gone', 'cursorC', 1300$depth);"
}

photos() {
    local v=$1
    local fk=""
    ((v >= 17)) && fk=", FOREIGN KEY(subscriptionId) REFERENCES subscriptions(id)"
    echo "CREATE TABLE photos (id INTEGER PRIMARY KEY AUTOINCREMENT, subscriptionId BLOB, query TEXT, instagram_id TEXT, web_url TEXT, thumbnail_url TEXT, media_url TEXT, title TEXT, is_video INTEGER, created_time INTEGER, thumbnail_file TEXT, file TEXT, state INTEGER, locationId TEXT, ownerName TEXT, locationName TEXT$fk);"
    local cols="id, subscriptionId, query, instagram_id, web_url, thumbnail_url, media_url, title, is_video, created_time, thumbnail_file, file, state, locationId, ownerName, locationName"
    # A duplicate post of one source (9, 12), the same post under a second
    # source (14), two rows without a post id (16, 18), highlights to rewrite
    # (20) and to keep (22), a video (24) and an orphan (26).
    cat <<SQL
INSERT INTO photos ($cols) VALUES (5, $S1, 'alice', '500_100', 'https://svc.test/p/a/', 't5', 'm5', 'first', 0, 1500000005, 'alice\\.thumb\\5.jpg', 'alice\\5.jpg', 0, '', 'alice', '');
INSERT INTO photos ($cols) VALUES (9, $S1, 'alice', '900_100', 'w9', 't9', 'm9', 'dup kept', 0, 1500000009, 'th9', 'f9', 0, '', '', '');
INSERT INTO photos ($cols) VALUES (12, $S1, 'alice', '900_100', 'w12', 't12', 'm12', 'dup removed', 0, 1500000012, 'th12', 'f12', 1, '', '', '');
INSERT INTO photos ($cols) VALUES (14, $S2, 'sunset', '900_100', 'w14', 't14', 'm14', 'same post other source', 0, NULL, 'th14', 'f14', 0, '', '', '');
INSERT INTO photos ($cols) VALUES (16, $S1, 'alice', NULL, 'w16', 't16', 'm16', 'no id 1', 0, NULL, 'th16', 'f16', 1, '', '', '');
INSERT INTO photos ($cols) VALUES (18, $S1, 'alice', NULL, 'w18', 't18', 'm18', 'no id 2', 0, NULL, 'th18', 'f18', 1, '', '', '');
INSERT INTO photos ($cols) VALUES (20, $S1, 'alice', 'reel7_999', 'w20', 't20', 'm20', 'highlight', 16, 1500000020, 'th20', 'f20', 0, '', '', '');
INSERT INTO photos ($cols) VALUES (22, $S1, 'alice', '888_100', 'w22', 't22', 'm22', 'highlight done', 17, 1500000022, 'th22', 'f22', 0, '', '', '');
INSERT INTO photos ($cols) VALUES (24, $S1, 'alice', 'v1_999', 'w24', 't24', 'video.mp4', 'video', 1, 1500000024, 'th24', 'f24', 0, '77', 'alice', 'Cafe');
INSERT INTO photos ($cols) VALUES (26, $ORPHAN, 'gone', '600_1', 'w26', 't26', 'm26', 'orphan', 0, 1500000026, 'th26', 'f26', 0, '', '', '');
SQL
}

meta() {
    echo "CREATE TABLE meta (name TEXT PRIMARY KEY, value TEXT) WITHOUT ROWID;"
    echo "INSERT INTO meta VALUES ('version', $1);"
}

make_version() {
    local v=$1 out=$2
    rm -f "$out"
    {
        echo "BEGIN;"
        meta "$v"
        if ((v >= 17)); then subscriptions_v17; else subscriptions_old "$v"; fi
        intervals "$v"
        photos "$v"
        echo "COMMIT;"
    } | sqlite3 "$out"
}

if [[ ${1:-} == --big ]]; then
    out=$2/v16-big.sqlite rows=$3
    rm -f "$out"
    {
        echo "BEGIN;"
        meta 16
        subscriptions_old 16
        intervals 16
        photos 16
        echo "INSERT INTO photos (subscriptionId, query, instagram_id, web_url, thumbnail_url, media_url, title, is_video, created_time, thumbnail_file, file, state, locationId, ownerName, locationName)"
        echo "  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows)"
        echo "  SELECT CASE i % 2 WHEN 0 THEN $S1 ELSE $S2 END, 'q', (1000000 + i) || '_1', 'w', 't', 'm', 'caption ' || i, 0, i, 'th', 'f' || i, 0, '', '', '' FROM n;"
        echo "COMMIT;"
    } | sqlite3 "$out"
    exit 0
fi

dir=$1
mkdir -p "$dir"
for v in 10 11 12 13 14 15 16 17 18 19; do
    make_version "$v" "$dir/v$v.sqlite"
done

rm -f "$dir/v16-broken.sqlite"
{
    meta 16
    subscriptions_old 16
    intervals 16
    echo "CREATE TABLE photos (id INTEGER PRIMARY KEY AUTOINCREMENT, subscriptionId BLOB, instagram_id TEXT);"
    echo "INSERT INTO photos VALUES (1, $S1, '500_100');"
} | sqlite3 "$dir/v16-broken.sqlite"
