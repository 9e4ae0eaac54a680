-- What a shop database on the server needs before its tables: texts compared without regard
-- to letter case, the stored kinds of dates and yes/no values, and the functions the
-- statements of the screens call. Dates are kept as the texts the file stores
-- ("yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss"), so comparisons and sorting read the same on both.
CREATE EXTENSION IF NOT EXISTS citext;

DO $$ BEGIN
    CREATE DOMAIN jet_date AS text;
EXCEPTION WHEN duplicate_object THEN NULL; END $$;
DO $$ BEGIN
    CREATE DOMAIN jet_datetime AS text;
EXCEPTION WHEN duplicate_object THEN NULL; END $$;
DO $$ BEGIN
    CREATE DOMAIN jet_time AS text;
EXCEPTION WHEN duplicate_object THEN NULL; END $$;
DO $$ BEGIN
    CREATE DOMAIN jet_bool AS integer;
EXCEPTION WHEN duplicate_object THEN NULL; END $$;

-- The schema version of the file's "PRAGMA user_version".
CREATE TABLE IF NOT EXISTS jet_version (version integer NOT NULL);

-- The program's day (its replaceable clock), set by the program for the session.
CREATE OR REPLACE FUNCTION jet_today() RETURNS date LANGUAGE sql STABLE AS $f$
    SELECT coalesce(nullif(current_setting('jet.today', true), '')::date, current_date)
$f$;

-- A stored date text as a timestamp, null when it is none: yyyy-mm-dd, yyyy/m/d, yyyy-mm,
-- mm-dd (of the program's year), each with an optional time; or a time alone (on 1899-12-30).
CREATE OR REPLACE FUNCTION jet_ts(t text) RETURNS timestamp LANGUAGE plpgsql STABLE AS $f$
DECLARE
    m text[];
    y int; mo int; d int;
BEGIN
    IF t IS NULL THEN RETURN NULL; END IF;
    -- The stored forms, read without the guarded block below: entering it costs a
    -- subtransaction, which made a list that reads the month of every member slow.
    IF t ~ '^\d{4}-\d{2}-\d{2}( \d{2}:\d{2}:\d{2})?$' THEN
        y := substr(t, 1, 4)::int; mo := substr(t, 6, 2)::int; d := substr(t, 9, 2)::int;
        IF y >= 1 AND mo BETWEEN 1 AND 12 AND d >= 1 THEN
            IF d <= extract(day FROM make_date(y, mo, 1) + interval '1 month' - interval '1 day') THEN
                IF length(t) = 10 THEN
                    RETURN make_timestamp(y, mo, d, 0, 0, 0);
                ELSIF substr(t, 12, 2)::int < 24 AND substr(t, 15, 2)::int < 60 AND substr(t, 18, 2)::int < 60 THEN
                    RETURN make_timestamp(y, mo, d, substr(t, 12, 2)::int, substr(t, 15, 2)::int,
                                          substr(t, 18, 2)::int);
                END IF;
            END IF;
        END IF;
    END IF;
    m := regexp_match(btrim(t), '^(\d{1,4})[-/](\d{1,2})(?:[-/](\d{1,2}))?(?:[ T]+(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.\d*)?)?)?$');
    BEGIN
        IF m IS NOT NULL THEN
            IF m[3] IS NOT NULL THEN
                IF length(m[1]) <> 4 THEN RETURN NULL; END IF;
                y := m[1]::int; mo := m[2]::int; d := m[3]::int;
            ELSIF length(m[1]) = 4 THEN
                y := m[1]::int; mo := m[2]::int; d := 1;
            ELSE
                y := extract(year FROM jet_today())::int; mo := m[1]::int; d := m[2]::int;
            END IF;
            RETURN make_timestamp(y, mo, d, coalesce(m[4], '0')::int, coalesce(m[5], '0')::int,
                                  coalesce(m[6], '0')::int);
        END IF;
        m := regexp_match(btrim(t), '^(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.\d*)?)?$');
        IF m IS NOT NULL THEN
            RETURN make_timestamp(1899, 12, 30, m[1]::int, m[2]::int, coalesce(m[3], '0')::int);
        END IF;
    EXCEPTION WHEN others THEN
        RETURN NULL;
    END;
    RETURN NULL;
END $f$;

-- A spreadsheet date serial (days since 1899-12-30) as a timestamp.
CREATE OR REPLACE FUNCTION jet_ts(v double precision) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $f$
    SELECT timestamp '1899-12-30' + make_interval(secs => round(v * 86400)::double precision)
$f$;

-- The stored form: the day alone at midnight, else day and time.
CREATE OR REPLACE FUNCTION jet_stored(ts timestamp) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
    SELECT CASE WHEN ts::time = time '00:00' THEN to_char(ts, 'YYYY-MM-DD')
                ELSE to_char(ts, 'YYYY-MM-DD HH24:MI:SS') END
$f$;

-- A number with at least `width` digits (lpad alone would cut a longer one).
CREATE OR REPLACE FUNCTION jet_pad(v int, width int) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
    SELECT CASE WHEN length(v::text) >= width THEN v::text ELSE lpad(v::text, width, '0') END
$f$;

-- A date pattern's parts: y yy yyyy m mm d dd h hh n nn s ss, "quoted" and \escaped text;
-- "mm" right after an hour is minutes.
CREATE OR REPLACE FUNCTION jet_format_date(ts timestamp, pattern text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE
    i int := 1; n int := length(pattern); c text; lc text; run int; len int; stop int;
    out text := ''; after_hour boolean := false;
BEGIN
    WHILE i <= n LOOP
        c := substr(pattern, i, 1);
        lc := lower(c);
        IF c = '\' AND i < n THEN
            out := out || substr(pattern, i + 1, 1); i := i + 2;
        ELSIF c = '"' THEN
            stop := position('"' IN substr(pattern, i + 1));
            IF stop = 0 THEN stop := n - i + 1; END IF;
            out := out || substr(pattern, i + 1, stop - 1);
            i := i + stop + 1;
        ELSIF lc IN ('y', 'm', 'd', 'h', 'n', 's') THEN
            run := 1;
            WHILE i + run <= n AND lower(substr(pattern, i + run, 1)) = lc LOOP run := run + 1; END LOOP;
            IF lc = 'y' THEN
                len := CASE WHEN run >= 4 THEN 4 WHEN run >= 2 THEN 2 ELSE 1 END;
            ELSE
                len := CASE WHEN run >= 2 THEN 2 ELSE 1 END;
            END IF;
            out := out || CASE lc
                WHEN 'y' THEN CASE len WHEN 4 THEN jet_pad(extract(year FROM ts)::int, 4)
                                       WHEN 2 THEN jet_pad(extract(year FROM ts)::int % 100, 2)
                                       ELSE extract(doy FROM ts)::int::text END
                WHEN 'm' THEN jet_pad(CASE WHEN after_hour THEN extract(minute FROM ts)::int
                                           ELSE extract(month FROM ts)::int END, len)
                WHEN 'd' THEN jet_pad(extract(day FROM ts)::int, len)
                WHEN 'h' THEN jet_pad(extract(hour FROM ts)::int, len)
                WHEN 'n' THEN jet_pad(extract(minute FROM ts)::int, len)
                ELSE jet_pad(floor(extract(second FROM ts))::int, len) END;
            after_hour := lc = 'h';
            i := i + len;
        ELSE
            out := out || c; i := i + 1;
        END IF;
    END LOOP;
    RETURN out;
END $f$;

CREATE OR REPLACE FUNCTION jet_is_date_pattern(pattern text) RETURNS boolean LANGUAGE sql IMMUTABLE AS $f$
    SELECT regexp_replace(regexp_replace(coalesce(pattern, ''), '"[^"]*"?', '', 'g'), '\\.', '', 'g') ~* '[ymdhns]'
$f$;

-- A number by a pattern of 0, # and one point, with "," for thousands.
CREATE OR REPLACE FUNCTION jet_format_number(v double precision, pattern text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE
    frac text; decimals int; mindec int; body text; intpart text; out text; neg boolean;
BEGIN
    IF pattern IS NULL OR pattern = '' THEN
        RETURN CASE WHEN v = trunc(v) AND abs(v) < 1e15 THEN trunc(v)::bigint::text ELSE v::text END;
    END IF;
    IF pattern !~ '^[#0,]*(\.[#0]*)?$' THEN
        RETURN v::text;
    END IF;
    frac := coalesce(substring(pattern FROM '\.([#0]*)$'), '');
    decimals := length(frac);
    mindec := length(frac) - length(ltrim(reverse(frac), '#'));
    mindec := length(rtrim(frac, '#'));
    neg := v < 0 AND round(abs(v)::numeric, decimals) <> 0;
    body := to_char(round(abs(v)::numeric, decimals), 'FM999999999999990' || CASE WHEN decimals > 0 THEN '.' || repeat('0', decimals) ELSE '' END);
    IF decimals > mindec THEN
        body := regexp_replace(body, '0{1,' || (decimals - mindec) || '}$', '');
        body := rtrim(body, '.');
    END IF;
    intpart := split_part(body, '.', 1);
    IF position(',' IN pattern) > 0 THEN
        intpart := reverse(regexp_replace(reverse(intpart), '(\d{3})(?=\d)', '\1,', 'g'));
    END IF;
    IF substring(pattern FROM '^[#,]*0') IS NULL AND intpart = '0' AND position('.' IN body) > 0 THEN
        intpart := '';
    END IF;
    out := intpart || CASE WHEN position('.' IN body) > 0 THEN '.' || split_part(body, '.', 2) ELSE '' END;
    RETURN CASE WHEN neg THEN '-' || out ELSE out END;
END $f$;

CREATE OR REPLACE FUNCTION jet_named_pattern(pattern text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
    SELECT CASE lower(btrim(coalesce(pattern, '')))
        WHEN 'short date' THEN 'yyyy-mm-dd'
        WHEN 'long date' THEN 'yyyy年m月d日'
        WHEN 'short time' THEN 'hh:nn'
        WHEN 'long time' THEN 'hh:nn:ss'
        ELSE pattern END
$f$;

CREATE OR REPLACE FUNCTION jet_format(v text, pattern text) RETURNS text LANGUAGE plpgsql STABLE AS $f$
DECLARE
    ts timestamp; p text := jet_named_pattern(pattern); num double precision;
BEGIN
    IF v IS NULL THEN RETURN NULL; END IF;
    IF lower(btrim(coalesce(pattern, ''))) = 'general date' THEN
        ts := jet_ts(v);
        IF ts IS NOT NULL THEN RETURN jet_stored(ts); END IF;
        RETURN v;
    END IF;
    IF jet_is_date_pattern(p) THEN
        ts := jet_ts(v);
        IF ts IS NOT NULL THEN RETURN jet_format_date(ts, p); END IF;
    ELSIF coalesce(p, '') <> '' AND btrim(v) ~ '^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$' THEN
        num := btrim(v)::double precision;
        RETURN jet_format_number(num, p);
    END IF;
    RETURN v;
END $f$;

CREATE OR REPLACE FUNCTION jet_format(v double precision, pattern text) RETURNS text LANGUAGE plpgsql STABLE AS $f$
DECLARE
    p text := jet_named_pattern(pattern);
BEGIN
    IF v IS NULL THEN RETURN NULL; END IF;
    IF lower(btrim(coalesce(pattern, ''))) = 'general date' THEN RETURN jet_stored(jet_ts(v)); END IF;
    IF jet_is_date_pattern(p) THEN RETURN jet_format_date(jet_ts(v), p); END IF;
    RETURN jet_format_number(v, p);
END $f$;

CREATE OR REPLACE FUNCTION jet_format(v text) RETURNS text LANGUAGE sql STABLE AS $f$ SELECT v $f$;
CREATE OR REPLACE FUNCTION jet_format(v double precision) RETURNS text LANGUAGE sql STABLE AS $f$
    SELECT jet_format_number(v, '')
$f$;

CREATE OR REPLACE FUNCTION jet_datediff(iv text, a text, b text) RETURNS bigint LANGUAGE plpgsql STABLE AS $f$
DECLARE
    x timestamp := jet_ts(a); y timestamp := jet_ts(b); k text := lower(btrim(iv));
BEGIN
    IF iv IS NULL OR x IS NULL OR y IS NULL THEN RETURN NULL; END IF;
    IF k IN ('d', 'y') THEN RETURN y::date - x::date; END IF;
    IF k = 'm' THEN
        RETURN (extract(year FROM y) - extract(year FROM x))::int * 12 + extract(month FROM y)::int - extract(month FROM x)::int;
    END IF;
    IF k = 'yyyy' THEN RETURN (extract(year FROM y) - extract(year FROM x))::int; END IF;
    RAISE EXCEPTION 'DateDiff: unsupported interval';
END $f$;

-- A date plus days (a fraction is a part of a day), in the stored form.
CREATE OR REPLACE FUNCTION jet_dateadd(d text, days double precision) RETURNS text LANGUAGE sql STABLE AS $f$
    SELECT jet_stored(jet_ts(d) + make_interval(secs => round(days * 86400)::double precision))
$f$;

-- Days from the second date to the first, with the part of a day the times make.
CREATE OR REPLACE FUNCTION jet_datesub(a text, b text) RETURNS double precision LANGUAGE sql STABLE AS $f$
    SELECT extract(epoch FROM (jet_ts(a) - jet_ts(b)))::double precision / 86400
$f$;

CREATE OR REPLACE FUNCTION jet_day(d text) RETURNS integer LANGUAGE sql STABLE AS $f$
    SELECT extract(day FROM jet_ts(d))::int
$f$;
CREATE OR REPLACE FUNCTION jet_month(d text) RETURNS integer LANGUAGE sql STABLE AS $f$
    SELECT extract(month FROM jet_ts(d))::int
$f$;
CREATE OR REPLACE FUNCTION jet_year(d text) RETURNS integer LANGUAGE sql STABLE AS $f$
    SELECT extract(year FROM jet_ts(d))::int
$f$;

-- A number as text: whole numbers without a point.
CREATE OR REPLACE FUNCTION jet_text(v double precision) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
    SELECT CASE WHEN v = trunc(v) AND abs(v) < 1e15 THEN trunc(v)::bigint::text ELSE v::text END
$f$;

CREATE OR REPLACE FUNCTION jet_mid(t text, start bigint, len bigint DEFAULT NULL) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE s text := t;
BEGIN
    IF t IS NULL OR start IS NULL THEN RETURN NULL; END IF;
    IF start < 1 OR len < 0 THEN RAISE EXCEPTION 'mid: invalid start or length'; END IF;
    -- A date at midnight reads as its day alone, as Access writes a date value.
    IF s ~ '^\d{4}-\d{2}-\d{2} 00:00:00$' THEN s := left(s, 10); END IF;
    IF len IS NULL THEN RETURN substr(s, start::int); END IF;
    RETURN substr(s, start::int, len::int);
END $f$;
CREATE OR REPLACE FUNCTION jet_mid(v double precision, start bigint, len bigint DEFAULT NULL) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
    SELECT jet_mid(jet_text(v), start, len)
$f$;

CREATE OR REPLACE FUNCTION jet_len(t text) RETURNS bigint LANGUAGE sql IMMUTABLE AS $f$ SELECT length(t)::bigint $f$;
CREATE OR REPLACE FUNCTION jet_len(v double precision) RETURNS bigint LANGUAGE sql IMMUTABLE AS $f$
    SELECT length(jet_text(v))::bigint
$f$;

CREATE OR REPLACE FUNCTION jet_left(t text, n bigint) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $f$
BEGIN
    IF t IS NULL OR n IS NULL THEN RETURN NULL; END IF;
    IF n < 0 THEN RAISE EXCEPTION 'Left: negative length'; END IF;
    RETURN left(t, n::int);
END $f$;
CREATE OR REPLACE FUNCTION jet_left(v double precision, n bigint) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
    SELECT jet_left(jet_text(v), n)
$f$;
CREATE OR REPLACE FUNCTION jet_right(t text, n bigint) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $f$
BEGIN
    IF t IS NULL OR n IS NULL THEN RETURN NULL; END IF;
    IF n < 0 THEN RAISE EXCEPTION 'Right: negative length'; END IF;
    RETURN right(t, n::int);
END $f$;
CREATE OR REPLACE FUNCTION jet_right(v double precision, n bigint) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
    SELECT jet_right(jet_text(v), n)
$f$;

-- Nz: the replacement for null; alone, empty for a text and 0 for a number.
CREATE OR REPLACE FUNCTION jet_nz(v text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$ SELECT coalesce(v, '') $f$;
CREATE OR REPLACE FUNCTION jet_nz(v double precision) RETURNS double precision LANGUAGE sql IMMUTABLE AS $f$
    SELECT coalesce(v, 0)
$f$;
CREATE OR REPLACE FUNCTION jet_nz(v text, r text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$ SELECT coalesce(v, r) $f$;
CREATE OR REPLACE FUNCTION jet_nz(v double precision, r double precision) RETURNS double precision LANGUAGE sql IMMUTABLE AS $f$
    SELECT coalesce(v, r)
$f$;

CREATE OR REPLACE FUNCTION jet_isnull(v text) RETURNS integer LANGUAGE sql IMMUTABLE AS $f$
    SELECT CASE WHEN v IS NULL THEN 1 ELSE 0 END
$f$;
CREATE OR REPLACE FUNCTION jet_isnull(v double precision) RETURNS integer LANGUAGE sql IMMUTABLE AS $f$
    SELECT CASE WHEN v IS NULL THEN 1 ELSE 0 END
$f$;
