#!/usr/bin/env Rscript
# Generates src/design/critical_value_data.cpp: the texts of the eight grids
# of the critical-value tables window.  Run from the repository root:
#   Rscript scripts/gen_critical_tables.R
# Needs only base R (stats).  The generated file is kept in the repository,
# so building the program needs no R.
#
# Sources of the values:
#   chi-square  qchisq(P, df, lower.tail = FALSE)
#   t           qt(1 - P2/2, df); the infinite row qnorm(1 - P2/2)
#   F           qf(1 - alpha, df1, df2) (Inf allowed for either df)
#   signed rank psignrank: the largest T with P(T <= T) <= P
#   rank sum    pwilcox on the rank sum of the smaller sample
#   Pearson r   t / sqrt(t^2 + df), t = qt(1 - P2/2, df)
#   Spearman    exact permutation distribution of S = sum d^2 (counted by a
#               dynamic programme over the sets of used ranks) up to n = 16,
#               above that AS 89 (Edgeworth series) as cor.test uses it
#               (stats' C routine pRho)

out_file <- "src/design/critical_value_data.cpp"

# Rounds half away from zero after taking x to 10 significant digits, so
# that values a hair below a half (qf(0.95, 2, 1) = 199.4999999999997)
# round as the half they stand for.
round_half <- function(x, k) {
  x <- signif(x, 10)
  sign(x) * floor(abs(x) * 10^k + 0.5) / 10^k
}
trim_zeros <- function(s) {
  s <- ifelse(grepl("\\.", s), sub("0+$", "", s), s)
  sub("\\.$", "", s)
}
fixed <- function(x, k) formatC(round_half(x, k), format = "f", digits = k)
general <- function(x, k) trim_zeros(fixed(x, k))

# A table: character matrix, rows x cols (row 1 = grid row 0).
new_table <- function(rows, cols) matrix("", nrow = rows, ncol = cols)

# ---- chi-square ---------------------------------------------------------
chi_p <- c("0.995", "0.99", "0.975", "0.95", "0.90", "0.75", "0.50", "0.25",
           "0.10", "0.05", "0.025", "0.01", "0.005")
chi_df <- c(1:30, seq(40, 100, 10))
chi <- new_table(39, 14)
chi[1, ] <- c("n'\\p", chi_p)
for (i in seq_along(chi_df)) {
  df <- chi_df[i]
  x <- qchisq(as.numeric(chi_p), df, lower.tail = FALSE)
  chi[i + 1, ] <- c(as.character(df),
                    ifelse(x < 0.005, "……", paste0(fixed(x, 2), " ")))
}

# ---- t -------------------------------------------------------------------
t_p2 <- c("0.5", "0.2", "0.1", "0.05", "0.02", "0.01", "0.005", "0.002")
t_p1 <- c("0.25", "0.1", "0.05", "0.025", "0.01", "0.005", "0.0025", "0.001")
t_df <- c(1:40, seq(50, 100, 10), 200, 500, 1000)
tt <- new_table(53, 9)
tt[1, ] <- c("n＇P(2)", t_p2)
tt[2, ] <- c("   P(1)", t_p1)
for (i in seq_along(t_df)) {
  tt[i + 2, ] <- c(as.character(t_df[i]), general(qt(1 - as.numeric(t_p2) / 2, t_df[i]), 3))
}
tt[length(t_df) + 3, ] <- c("∝", general(qnorm(1 - as.numeric(t_p2) / 2), 4))

# ---- F -------------------------------------------------------------------
f_num <- c(1:10, seq(12, 30, 2), 35, 40, 45, 50, 60, 80, 100, 200, 500, Inf)
f_den <- c(1:30, seq(32, 50, 2), 60, 80, 100, 125, 150, 200, 300, 500, 1000, Inf)
df_label <- function(d) ifelse(is.infinite(d), "∞", as.character(d))
f_text <- function(x) {
  ifelse(x >= 100, general(x, 0), ifelse(x >= 10, general(x, 1), general(x, 2)))
}
f_table <- function(alpha) {
  g <- new_table(51, 31)
  g[1, ] <- c("df小\\df大", df_label(f_num))
  for (i in seq_along(f_den)) {
    x <- sapply(f_num, function(d1) qf(1 - alpha, d1, f_den[i]))
    g[i + 1, ] <- c(df_label(f_den[i]), f_text(x))
  }
  g
}
f05 <- f_table(0.05)
f01 <- f_table(0.01)

# ---- Wilcoxon signed rank --------------------------------------------------
sr_p <- c(0.05, 0.025, 0.01, 0.005)
sr <- new_table(48, 5)
sr[1, ] <- c("n\\单侧", "0.05", "0.025", "0.01", "0.005")
sr[2, ] <- c("n\\双侧", "0.10", "0.05", "0.02", "0.010")
for (n in 5:50) {
  total <- n * (n + 1) / 2
  cells <- sapply(sr_p, function(p) {
    t <- 0:total
    ok <- t[psignrank(t, n) <= p + 1e-12]
    if (length(ok) == 0) ".-." else paste0(max(ok), "-", total - max(ok))
  })
  sr[n - 2, ] <- c(as.character(n), cells)
}

# ---- two-sample rank sum -------------------------------------------------
rs_p <- c(0.05, 0.025, 0.01, 0.005)
rs <- new_table(35, 13)
rs[1, ] <- c("n1\\n2-n1", "行号", as.character(0:10))
row <- 2
for (n1 in 2:10) {
  for (k in seq_len(if (n1 == 2) 2 else 4)) {
    cells <- sapply(0:10, function(e) {
      n2 <- n1 + e
      low <- n1 * (n1 + 1) / 2
      t <- low:(low + n1 * n2)
      ok <- t[pwilcox(t - low, n1, n2) <= rs_p[k] + 1e-12]
      if (length(ok) == 0) "" else paste0(max(ok), "-", n1 * (n1 + n2 + 1) - max(ok))
    })
    rs[row, ] <- c(if (k == 1) as.character(n1) else "", as.character(k), cells)
    row <- row + 1
  }
}

# ---- Pearson r -------------------------------------------------------------
r_p1 <- c("0.25", "0.10", "0.05", "0.025", "0.01", "0.005", "0.0025", "0.001", "0.0005")
r_p2 <- c("0.50", "0.20", "0.10", "0.05", "0.02", "0.01", "0.005", "0.002", "0.001")
pr <- new_table(52, 10)
pr[1, ] <- c("自由度", r_p1)
pr[2, ] <- c("(υ)", r_p2)
for (v in 1:50) {
  t <- qt(1 - as.numeric(r_p2) / 2, v)
  pr[v + 2, ] <- c(as.character(v), formatC(t / sqrt(t^2 + v), format = "f", digits = 3))
}

# ---- Spearman rs -----------------------------------------------------------
# Counts of the permutations of 1..n by T = sum i * pi(i), built one position
# at a time over the sets of values already placed (only the sets of one
# size are kept).  S = sum (i - pi(i))^2 = n(n+1)(2n+1)/3 - 2 T.
spearman_counts <- function(n) {
  tmax <- n * (n + 1) * (2 * n + 1) / 6
  layer <- list(masks = 0L, counts = matrix(c(1, rep(0, tmax)), nrow = 1))
  for (pos in 1:n) {
    masks <- layer$masks
    nxt <- new.env(hash = TRUE, size = choose(n, pos))
    keys <- integer(0)
    rows <- list()
    idx <- integer(2^n)
    out <- matrix(0, nrow = choose(n, pos), ncol = tmax + 1)
    used <- 0L
    for (m in seq_along(masks)) {
      cnt <- layer$counts[m, ]
      for (v in 1:n) {
        bit <- bitwShiftL(1L, v - 1L)
        if (bitwAnd(masks[m], bit) != 0L) next
        nm <- bitwOr(masks[m], bit)
        if (idx[nm + 1] == 0L) {
          used <- used + 1L
          idx[nm + 1] <- used
          keys[used] <- nm
        }
        sh <- pos * v
        r <- idx[nm + 1]
        out[r, (sh + 1):(tmax + 1)] <- out[r, (sh + 1):(tmax + 1)] + cnt[1:(tmax + 1 - sh)]
      }
    }
    layer <- list(masks = keys, counts = out)
  }
  tcount <- layer$counts[1, ]   # counts of T = 0..tmax
  s <- n * (n + 1) * (2 * n + 1) / 3 - 2 * (0:tmax)
  keep <- tcount > 0
  list(s = s[keep], count = tcount[keep])
}
exact_max <- 16
p_rho <- get("C_pRho", asNamespace("stats"))
sp <- new_table(49, 10)
sp[1, ] <- pr[1, ]
sp[2, ] <- pr[2, ]
for (n in 4:50) {
  d <- n^3 - n
  p1 <- as.numeric(r_p1)
  if (n <= exact_max) {
    dist <- spearman_counts(n)
    o <- order(dist$s)
    s <- dist$s[o]
    cum <- cumsum(dist$count[o]) / factorial(n)   # P(S <= s)
    cells <- sapply(p1, function(p) {
      ok <- s[cum <= p * (1 + 1e-12)]
      if (length(ok) == 0) "" else formatC(1 - 6 * max(ok) / d, format = "f", digits = 3)
    })
  } else {
    s_all <- seq(0, d / 3, by = 2)
    cum <- sapply(s_all, function(q) .Call(p_rho, round(q) + 2, as.integer(n), TRUE))
    cells <- sapply(p1, function(p) {
      ok <- s_all[cum <= p]
      if (length(ok) == 0) "" else formatC(1 - 6 * max(ok) / d, format = "f", digits = 3)
    })
  }
  sp[n - 1, ] <- c(as.character(n), cells)
}

# ---- output ------------------------------------------------------------------
cstr <- function(s) paste0("\"", gsub("\"", "\\\\\"", gsub("\\\\", "\\\\\\\\", s)), "\"")
emit <- function(name, g) {
  lines <- apply(g, 1, function(r) paste0("    ", paste(cstr(r), collapse = ", "), ","))
  c(sprintf("const char* const %s[] = {", name), lines, "};", "")
}
tables <- list(kChiSquare = chi, kStudentT = tt, kF05 = f05, kF01 = f01,
               kSignedRank = sr, kRankSum = rs, kPearson = pr, kSpearman = sp)
fixed_rows <- c(1, 2, 1, 1, 2, 1, 2, 2)
accessors <- c("chiSquareTable", "studentTTable", "f05Table", "f01Table",
               "signedRankTable", "rankSumTable", "pearsonTable", "spearmanTable")
body <- c("// Generated by scripts/gen_critical_tables.R from R's distribution functions;",
          "// edit the script and run it again rather than this file.",
          "#include \"design/critical_value_tables.h\"", "",
          "namespace cvt {", "", "namespace {", "")
for (nm in names(tables)) body <- c(body, emit(nm, tables[[nm]]))
body <- c(body, "}  // namespace", "")
for (i in seq_along(tables)) {
  g <- tables[[i]]
  body <- c(body, sprintf("const Table& %s() {", accessors[i]),
            sprintf("  static const Table t{%d, %d, %d, %s};", ncol(g), nrow(g), fixed_rows[i],
                    names(tables)[i]),
            "  return t;", "}", "")
}
body <- c(body, "}  // namespace cvt")
writeLines(body, out_file, useBytes = TRUE)
cat("wrote", out_file, "\n")
